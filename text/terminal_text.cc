// Text for the terminal: a UTF-8 walk that keeps printable characters and
// replaces control characters and broken sequences with U+FFFD.
#include "text/terminal_text.h"

#include "text/cp1251.h"
#include "text/utf8_sequence.h"

namespace sobesednik {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` (no
// overlongs, no surrogates, nothing above U+10FFFF), or 0 when there is none.
// *code_point receives its character.
size_t SequenceAt(std::string_view s, char32_t* code_point) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  if (*p < 0x80) {
    *code_point = *p;
    return 1;
  }
  size_t length = 0;
  const char32_t c = utf8::DecodeSequence(p, p + s.size(), length);
  if (c == utf8::kInvalid) return 0;
  *code_point = c;
  return length;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// `utf8` with every control character but those `kept` allows, and every
// broken sequence, replaced by the stand-in.
template <typename Kept>
std::string Shown(std::string_view utf8, Kept kept) {
  std::string shown;
  shown.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t c = 0;
    const size_t length = SequenceAt(utf8, &c);
    if (length == 0 || (IsControl(c) && !kept(c))) {
      shown += kStandIn;
      utf8.remove_prefix(length == 0 ? 1 : length);
      continue;
    }
    shown += utf8.substr(0, length);
    utf8.remove_prefix(length);
  }
  return shown;
}

}  // namespace

std::string TerminalText(std::string_view utf8) {
  return Shown(utf8, [](char32_t) { return false; });
}

std::string TerminalLines(std::string_view utf8) {
  return Shown(utf8, [](char32_t c) { return c == U'\n' || c == U'\t'; });
}

std::string TerminalTextOfCp1251(std::string_view cp1251) {
  return TerminalText(Cp1251ToUtf8(cp1251));
}

}  // namespace sobesednik
