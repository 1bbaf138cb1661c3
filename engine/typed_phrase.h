// The rule that makes typed text a phrase, the one rule of every door a
// phrase comes in by: the window's input field (Qt and Win32), a console
// line, the exchange file and a text to learn from.
//
// A phrase holds what the input field shows and nothing that drives a
// terminal:
// - only characters CP1251 has a byte for: any other is dropped;
// - no control character but the tab: C0 (line breaks included), DEL and
//   byte 0x98, the one C1 control CP1251 holds, are dropped;
// - no escape sequence, whole: ESC with what it introduces (a control
//   sequence "ESC [" up to its final byte, a string "ESC ]", "ESC P",
//   "ESC X", "ESC ^" or "ESC _" up to BEL or "ESC \", "ESC O" or "ESC N"
//   with the one character they shift, or ESC with intermediate bytes and a
//   final byte) is dropped, so an arrow key's "ESC [ D" leaves nothing;
//   a character that cannot continue a sequence ends it and counts as
//   itself;
// - at most kLongestTypedPhrase characters: those past the 255th kept one
//   are cut off. What the rule drops does not count.
// The rule reads the text as CP1251, after the characters CP1251 cannot
// hold are gone, so the same text gives the same phrase whether it comes as
// UTF-8, UTF-16 or CP1251, whole or a character at a time. How a front end
// tells the user of a cut (or refuses text that is not UTF-8 at all) is its
// own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sobesednik {

// The most characters a phrase holds: the input field's length.
inline constexpr size_t kLongestTypedPhrase = 255;

// What became of one character of a text (TypedText::Add).
enum class TypedCharacter {
  kKept,      // appended to the phrase
  kDropped,   // CP1251 has no byte for it, a control character, part of an escape sequence
  kPastLast,  // the phrase already holds kLongestTypedPhrase characters: cut off
};

// TypedText: a phrase made of a text that arrives one character at a time.
class TypedText {
 public:
  // Takes the next character of the text and says what became of it; a
  // dropped or cut character leaves the phrase as it was. Cannot fail.
  TypedCharacter Add(char32_t c);

  // The same for a character given as its CP1251 byte.
  TypedCharacter AddCp1251(unsigned char byte);

  // The CP1251 phrase so far.
  const std::string& phrase() const { return phrase_; }

  // The phrase so far; the rule starts afresh on an empty one. Cannot fail.
  std::string TakePhrase();

 private:
  // Where the text stands in an escape sequence.
  enum class Sequence : uint8_t {
    kNone,
    kEscape,        // after ESC
    kIntermediate,  // after ESC and intermediate bytes
    kControl,       // in "ESC [", before its final byte
    kShift,         // after "ESC O" or "ESC N": the next character goes too
    kString,        // in a string, before its BEL or "ESC \"
    kStringEscape,  // an ESC in a string
  };

  std::string phrase_;
  Sequence sequence_ = Sequence::kNone;
};

// A line of UTF-8 text as a phrase: every byte that starts no well-formed
// UTF-8 sequence dropped, then the rule. Cannot fail.
std::string TypedPhraseFromUtf8(std::string_view utf8);

// CP1251 text as a phrase under the rule. Cannot fail.
std::string TypedPhraseFromCp1251(std::string_view cp1251);

// True when a phrase of CP1251 text is the text itself, at most cut to its
// length: no byte of it is a control character but the tab (and so no
// escape sequence starts in it). Cannot fail.
bool IsPlainTypedText(std::string_view cp1251);

// A text field's UTF-16 text and its caret (a UTF-16 offset into it).
struct TypedField {
  std::u16string text;
  size_t caret = 0;
  friend bool operator==(const TypedField&, const TypedField&) = default;
};

// The text a field keeps of `text` under the rule, its characters as they
// were typed (a surrogate pair or an unpaired surrogate is a character
// CP1251 cannot hold); the caret moves left by the UTF-16 units dropped
// before it. Cannot fail.
TypedField KeepTypedField(std::u16string_view text, size_t caret);

}  // namespace sobesednik
