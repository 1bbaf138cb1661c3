// Decoding one UTF-8 sequence strictly: no overlongs, surrogates or code
// points above U+10FFFF, so that text which merely happens to be valid UTF-8
// is told apart from CP1251 text reliably. Shared by the conversions of
// cp1251.cc, the byte loops of utf8_text.cc, what the console shows and the
// phrases `learn` makes.
#pragma once

#include <cstddef>

namespace sobesednik::utf8 {

inline constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one well-formed UTF-8 sequence at `p` (p < end, *p >= 0x80). On
// success returns the code point and sets `length`; otherwise kInvalid.
inline char32_t DecodeSequence(const unsigned char* p, const unsigned char* end, size_t& length) {
  const unsigned char lead = p[0];
  const size_t available = static_cast<size_t>(end - p);
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (available < 2 || (p[1] & 0xC0) != 0x80) return kInvalid;
    length = 2;
    return (char32_t{lead & 0x1Fu} << 6) | (p[1] & 0x3Fu);
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (available < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return kInvalid;
    const char32_t cp =
        (char32_t{lead & 0x0Fu} << 12) | (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu);
    if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalid;  // overlong, surrogate
    length = 3;
    return cp;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (available < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80) {
      return kInvalid;
    }
    const char32_t cp = (char32_t{lead & 0x07u} << 18) | (char32_t{p[1] & 0x3Fu} << 12) |
                        (char32_t{p[2] & 0x3Fu} << 6) | (p[3] & 0x3Fu);
    if (cp < 0x10000 || cp > 0x10FFFF) return kInvalid;
    length = 4;
    return cp;
  }
  return kInvalid;  // continuation byte, C0, C1 or F5-FF as a lead
}

}  // namespace sobesednik::utf8
