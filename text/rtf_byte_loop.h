// The byte loop of the RTF decoder: plain characters and "\'hh" escapes of
// body text, one byte at a time. It runs on every processor, after a block
// loop has taken what it could (rtf_block_loops.h), and alone for documents
// whose escapes go through another code page.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace sobesednik::rtf {

using Byte = unsigned char;

constexpr int HexValue(unsigned c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

constexpr unsigned kNotHex = 0x100;

// Digit values shifted for the first and second digit of "\'hh"; a byte that
// is no hex digit sets kNotHex, so one OR of both lookups tells a good pair.
constexpr std::array<uint16_t, 256> MakeHexTable(int shift) {
  std::array<uint16_t, 256> table{};
  for (unsigned c = 0; c < 256; ++c) {
    const int v = HexValue(c);
    table[c] = v < 0 ? kNotHex : static_cast<uint16_t>(v << shift);
  }
  return table;
}
inline constexpr std::array<uint16_t, 256> kHexHigh = MakeHexTable(4);
inline constexpr std::array<uint16_t, 256> kHexLow = MakeHexTable(0);

// Bytes that end a run of plain text ("\" is tested apart).
constexpr std::array<bool, 256> MakeRunBreaks() {
  std::array<bool, 256> table{};
  table['{'] = table['}'] = table['\r'] = table['\n'] = true;
  return table;
}
inline constexpr std::array<bool, 256> kRunBreaks = MakeRunBreaks();

// Copies plain characters and "\'hh" escapes from `p` to `out`, each byte
// through `convert` when it is not null, stopping at any other token, at
// `end` or where the output would pass `out_end`. Returns where it stopped.
inline const Byte* CopyBytes(const Byte* p, const Byte* end, char*& out, const char* out_end,
                             const std::array<Byte, 256>* convert) {
  char* o = out;
  // One byte out for every byte or more in, so bounding the input bounds the
  // output.
  const Byte* const limit = std::min(end, p + (out_end - o));
  while (p < limit) {
    const Byte c = *p;
    Byte value;
    if (c == '\\') {
      if (end - p < 4 || p[1] != '\'') break;
      const unsigned v = kHexHigh[p[2]] | kHexLow[p[3]];
      if (v > 0xFF) break;
      value = static_cast<Byte>(v);
      p += 4;
    } else {
      if (kRunBreaks[c]) break;
      value = c;
      ++p;
    }
    if (convert != nullptr) value = (*convert)[value];
    *o++ = static_cast<char>(value);
  }
  out = o;
  return p;
}

}  // namespace sobesednik::rtf
