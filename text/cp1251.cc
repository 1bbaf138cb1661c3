// Code page 1251 conversions: one table for CP1251 -> Unicode, a sorted
// reverse table for the 64 characters of 0x80-0xBF, arithmetic for ASCII and
// the Cyrillic block А-я. UTF-8 is decoded strictly (utf8_sequence.h); the
// check that a text is well-formed lives in utf8_text.cc.
#include "text/cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text/utf8_sequence.h"
#include "text/utf8_text.h"

namespace sobesednik {
namespace {

// Code points of bytes 0x80-0xBF; 0xC0-0xFF are U+0410-U+044F in order.
constexpr std::array<char16_t, 64> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

struct ReverseEntry {
  char16_t code_point;
  unsigned char byte;
};

// kHighHalf inverted and sorted by code point, for a binary search.
constexpr std::array<ReverseEntry, 64> MakeReverse() {
  std::array<ReverseEntry, 64> table{};
  for (size_t i = 0; i < table.size(); ++i) {
    table[i] = {kHighHalf[i], static_cast<unsigned char>(0x80 + i)};
  }
  std::sort(table.begin(), table.end(), [](const ReverseEntry& a, const ReverseEntry& b) {
    return a.code_point < b.code_point;
  });
  return table;
}
constexpr std::array<ReverseEntry, 64> kReverse = MakeReverse();

// UTF-8 of every CP1251 byte: length in [0], up to three bytes after it.
struct Utf8Bytes {
  unsigned char size;
  char bytes[3];
};

constexpr std::array<Utf8Bytes, 256> MakeUtf8Table() {
  std::array<Utf8Bytes, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    const char32_t cp = b < 0x80 ? b : b < 0xC0 ? kHighHalf[b - 0x80] : 0x0410 + (b - 0xC0);
    Utf8Bytes& e = table[b];
    if (cp < 0x80) {
      e = {1, {static_cast<char>(cp), 0, 0}};
    } else if (cp < 0x800) {
      e = {2, {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0}};
    } else {
      e = {3,
           {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))}};
    }
  }
  return table;
}
constexpr std::array<Utf8Bytes, 256> kUtf8 = MakeUtf8Table();

using utf8::DecodeSequence;
using utf8::kInvalid;

inline const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

char32_t Cp1251ToUnicode(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0u);
  return kHighHalf[byte - 0x80u];
}

int UnicodeToCp1251(char32_t code_point) {
  if (code_point < 0x80) return static_cast<int>(code_point);
  if (code_point >= 0x0410 && code_point <= 0x044F)
    return static_cast<int>(0xC0 + (code_point - 0x0410));
  if (code_point > 0xFFFF) return -1;
  const auto it = std::lower_bound(
      kReverse.begin(), kReverse.end(), code_point,
      [](const ReverseEntry& e, char32_t cp) { return char32_t{e.code_point} < cp; });
  if (it == kReverse.end() || it->code_point != code_point) return -1;
  return it->byte;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
  std::string out;
  out.resize(cp1251.size() * 3);
  char* o = out.data();
  for (const unsigned char b : cp1251) {
    const Utf8Bytes& e = kUtf8[b];
    // Writing all three bytes is safe (space for three per input byte) and
    // keeps the loop free of a branch on the length.
    o[0] = e.bytes[0];
    o[1] = e.bytes[1];
    o[2] = e.bytes[2];
    o += e.size;
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

namespace {

// Converts the UTF-8 from `p` to `end` into `o` on, which may be `p` itself:
// one byte is written for every sequence read, after it is read. Returns the
// end of what was written.
char* ConvertUtf8(const unsigned char* p, const unsigned char* const end, char* o) {
  while (p < end) {
    if (*p < 0x80) {
      *o++ = static_cast<char>(*p++);
      continue;
    }
    size_t length = 0;
    const char32_t cp = DecodeSequence(p, end, length);
    if (cp == kInvalid) {
      *o++ = '?';
      ++p;
      continue;
    }
    const int byte = UnicodeToCp1251(cp);
    *o++ = byte < 0 ? '?' : static_cast<char>(byte);
    p += length;
  }
  return o;
}

}  // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
  std::string out;
  out.resize(utf8.size());  // never longer than the input
  const unsigned char* p = Bytes(utf8);
  const char* const o = ConvertUtf8(p, p + utf8.size(), out.data());
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

size_t Utf8ToCp1251InPlace(char* text, size_t size) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  return static_cast<size_t>(ConvertUtf8(p, p + size, text) - text);
}

bool IsValidUtf8(std::string_view bytes) { return IsValidUtf8(bytes, SimdChoice::kAuto); }

}  // namespace sobesednik
