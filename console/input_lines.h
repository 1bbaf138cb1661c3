// InputLines: standard input cut into phrases under the typed-phrase rule
// (engine/typed_phrase.h), the rule of the window's input field.
//
// A phrase holds at most kLongestTypedPhrase characters, all of them
// characters CP1251 has, none of them a control character but the tab nor
// part of an escape sequence, so a pasted megabyte, a stray emoji or an
// arrow key's bytes never reach the knowledge files. Bytes arrive in any
// pieces; a line ends at LF or at the end of input. A line is decoded as
// UTF-8 as it comes and each character goes through the rule: those past the
// last one a phrase holds mark the line cut, and a line that is not
// well-formed UTF-8 is marked invalid, to be refused whole.
// However long a line is, no more of it is kept than a phrase holds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/typed_phrase.h"

namespace sobesednik {

struct InputLine {
  std::string cp1251;    // the phrase as the engine takes it
  bool cut = false;      // characters past the limit were dropped
  bool invalid = false;  // not well-formed UTF-8: the line is to be refused
};

class InputLines {
 public:
  // Takes the next bytes of input; appends to *lines every line they end.
  // Cannot fail.
  void Feed(std::string_view bytes, std::vector<InputLine>* lines);

  // End of input: the last line, when bytes came after the last line break.
  // A character cut short by the end makes it invalid. Cannot fail.
  std::optional<InputLine> Finish();

 private:
  // A character of the line, through the rule.
  void Keep(char32_t c);
  void Invalid();
  InputLine EndLine();

  InputLine line_;           // but for its phrase, which is in typed_
  TypedText typed_;          // the line's phrase so far
  bool started_ = false;     // bytes have come since the last line break
  int needed_ = 0;           // continuation bytes the character still needs
  char32_t code_point_ = 0;  // the character so far
  char32_t least_ = 0;       // the least code point of its length
};

}  // namespace sobesednik
