// The rule that makes typed text a phrase: CP1251 characters only, at most
// kLongestTypedPhrase of them.
//
// Whatever a phrase comes from (the window's input field, a console line, a
// text to learn from), it holds only characters CP1251 has a byte for, and no
// more than 255 of them: a character CP1251 cannot hold is dropped, and those
// past the 255th are cut off. Each front end applies the rule where its text
// arrives; how it tells the user (or refuses text that is not UTF-8 at all)
// is its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sobesednik {

// The most characters a phrase holds: the input field's length.
inline constexpr size_t kLongestTypedPhrase = 255;

// What became of one typed character (AddTypedCharacter).
enum class TypedCharacter {
  kKept,      // appended to the phrase
  kNotHeld,   // CP1251 has no byte for it: dropped
  kPastLast,  // the phrase already holds kLongestTypedPhrase characters: cut off
};

// Appends the Unicode character `c` to the CP1251 `*phrase` under the rule
// and says what became of it; a dropped or cut character leaves *phrase as it
// was. Cannot fail.
TypedCharacter AddTypedCharacter(char32_t c, std::string* phrase);

// A line of UTF-8 text as a phrase: CP1251, the characters it cannot hold and
// every byte that starts no well-formed UTF-8 sequence dropped, cut to
// kLongestTypedPhrase characters. Cannot fail.
std::string TypedPhraseFromUtf8(std::string_view utf8);

}  // namespace sobesednik
