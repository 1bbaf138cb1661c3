// Tests of the console's input rules and of its text for the terminal, on
// their own: lines arriving in any pieces, the boundaries of UTF-8 and of the
// control characters.
#include "console/input_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp1251.h"
#include "text/terminal_text.h"

namespace sobesednik {
namespace {

struct Seen {
  std::string utf8;
  bool cut = false;
  bool invalid = false;
  friend bool operator==(const Seen&, const Seen&) = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << '"' << s.utf8 << '"' << (s.cut ? " cut" : "") << (s.invalid ? " invalid" : "");
}

// The lines of `input` fed in pieces of `piece` bytes (0: all at once).
std::vector<Seen> LinesOf(const std::string& input, size_t piece) {
  InputLines reader;
  std::vector<InputLine> lines;
  const size_t step = piece == 0 ? input.size() + 1 : piece;
  for (size_t at = 0; at < input.size(); at += step) {
    reader.Feed(std::string_view(input).substr(at, step), &lines);
  }
  if (std::optional<InputLine> last = reader.Finish()) lines.push_back(std::move(*last));
  std::vector<Seen> seen;
  for (const InputLine& line : lines)
    seen.push_back({Cp1251ToUtf8(line.cp1251), line.cut, line.invalid});
  return seen;
}

TEST(InputLines, LinesAreTheSameHoweverTheBytesArrive) {
  std::string long_line(300, 'a');
  long_line += "яя";
  const struct {
    std::string input;
    std::vector<Seen> lines;
  } cases[] = {
      {"", {}},
      {"\n", {{""}}},
      {"привет\r\nпока", {{"привет"}, {"пока"}}},
      {"a\rb\r\r\n", {{"ab"}}},  // a CR is a control character like any other
      {"last\r", {{"last"}}},
      {"😀 ё € \u00a0x\n", {{" ё € \u00a0x"}}},  // emoji dropped, CP1251 letters kept
      {long_line + "\nnext", {{std::string(255, 'a'), true}, {"next"}}},
      {"\xd0\n\xd0\xbf", {{"", false, true}, {"п"}}},  // a cut character, then a good one
      {"\xc0\xafx\n", {{"", false, true}}},            // overlong
      {"\xed\xa0\x80\n", {{"", false, true}}},         // surrogate
      {"\xf4\x90\x80\x80\n", {{"", false, true}}},     // above U+10FFFF
      {"ok\xff\n", {{"", false, true}}},
      {"\xe2\x82", {{"", false, true}}},  // cut by the end of input
      // Control characters but the tab never reach a phrase: NUL, BEL, DEL,
      // C1 (U+009B, and U+0098, which CP1251 would hold as 0x98).
      {std::string("a\0b", 3), {{"ab"}}},
      {"\x1b]0;T\x07x\tx\x7f\n", {{"x\tx"}}},
      // Nothing of an escape sequence: an arrow key's bytes leave nothing.
      {"Прив\x1b[D\x1b[Cет\x1bOH\n", {{"Привет"}}},
      {"\xc2\x9b"
       "31m\xc2\x98!\n",
       {{"31m!"}}},
  };
  for (const auto& c : cases) {
    for (size_t piece : {0, 1, 2, 3}) {
      EXPECT_EQ(LinesOf(c.input, piece), c.lines)
          << "input \"" << c.input << "\" in pieces of " << piece;
    }
  }
}

TEST(TerminalText, ControlCharactersAndBrokenBytesBecomeTheStandIn) {
  const std::string r = "\uFFFD";
  const std::pair<std::string, std::string> cases[] = {
      {"обычный текст ~ €", "обычный текст ~ €"},
      {"\x1b[2J\x1b]0;t\x07", r + "[2J" + r + "]0;t" + r},
      {std::string("a\0b\t\r\n\x7f", 7), "a" + r + "b" + r + r + r + r},
      {"\u0080\u009f\u00a0\u0085", r + r + "\u00a0" + r},  // C1, then no-break space
      {"\xc2\x9b"
       "31m",
       r + "31m"},  // the one-byte CSI of C1
      {"\xff\xc0\xaf\xed\xa0\x80", r + r + r + r + r + r},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TerminalText(in), out) << in;
  EXPECT_EQ(TerminalTextOfCp1251("\x1b\x98\x9b\xe0"), r + r + "\u203a" + "а");
}

// Lines for standard output keep their line feeds and tabs, which lay them
// out, and show every other control character as the stand-in.
TEST(TerminalText, LinesKeepTheirLineFeedsAndTabsAlone) {
  const std::string r = "\uFFFD";
  EXPECT_EQ(TerminalLines(std::string("0\tа\x1b[2J\0\r\x7f\xc2\x9b\n1\tб\n", 19)),
            "0\tа" + r + "[2J" + r + r + r + r + "\n1\tб\n");
}

}  // namespace
}  // namespace sobesednik
