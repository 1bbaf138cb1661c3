// Text for the terminal: a UTF-8 walk that keeps printable characters and
// replaces control characters and broken sequences with U+FFFD.
#include "console/terminal_text.h"

#include "knowledge/cp1251.h"

namespace sobesednik {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` (no
// overlongs, no surrogates, nothing above U+10FFFF), or 0 when there is none.
// *code_point receives its character.
size_t SequenceAt(std::string_view s, char32_t* code_point) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  }
  size_t length = 0;
  char32_t cp = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    cp = (cp << 6) | (byte(i) & 0x3Fu);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *code_point = cp;
  return length;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string TerminalText(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t c = 0;
    const size_t length = SequenceAt(utf8, &c);
    if (length == 0 || IsControl(c)) {
      shown += kStandIn;
      utf8.remove_prefix(length == 0 ? 1 : length);
      continue;
    }
    shown += utf8.substr(0, length);
    utf8.remove_prefix(length);
  }
  return shown;
}

std::string TerminalTextOfCp1251(std::string_view cp1251) {
  return TerminalText(Cp1251ToUtf8(cp1251));
}

}  // namespace sobesednik
