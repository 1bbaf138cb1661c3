// The UTF-8 check and the conversion to CP1251, one character a step but
// ASCII, which goes eight bytes a step.
#include "text/utf8_text.h"

#include <cstdint>
#include <cstring>

#include "text/cp1251.h"
#include "text/utf8_sequence.h"

namespace sobesednik {
namespace {

using Byte = unsigned char;

inline const Byte* Bytes(std::string_view s) { return reinterpret_cast<const Byte*>(s.data()); }

// The next eight bytes from `p` when all of them are ASCII.
inline bool AsciiWord(const Byte* p, uint64_t& word) {
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ull) == 0;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  const Byte* p = Bytes(bytes);
  const Byte* const end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80) {
      uint64_t word;
      while (end - p >= 8 && AsciiWord(p, word)) p += 8;
      while (p < end && *p < 0x80) ++p;
      continue;
    }
    // Two-byte sequences, most of a Russian text, without a call.
    if (*p >= 0xC2 && *p <= 0xDF) {
      if (end - p < 2 || (p[1] & 0xC0) != 0x80) return false;
      p += 2;
      continue;
    }
    size_t length = 0;
    if (utf8::DecodeSequence(p, end, length) == utf8::kInvalid) return false;
    p += length;
  }
  return true;
}

size_t WellFormedUtf8ToCp1251(std::string_view utf8, char* out) {
  const Byte* p = Bytes(utf8);
  const Byte* const end = p + utf8.size();
  char* o = out;
  while (p < end) {
    const Byte lead = *p;
    if (lead < 0x80) {
      // ASCII through a register: in place, the output may overlap the input.
      uint64_t word;
      while (end - p >= 8 && AsciiWord(p, word)) {
        std::memcpy(o, &word, sizeof word);
        p += 8;
        o += 8;
      }
      while (p < end && *p < 0x80) *o++ = static_cast<char>(*p++);
      continue;
    }
    // The letters А to я without a table; any other sequence as a whole.
    if ((lead == 0xD0 || lead == 0xD1) && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      const int code = ((lead & 0x1F) << 6) | (p[1] & 0x3F);
      if (code >= 0x0410 && code <= 0x044F) {
        *o++ = static_cast<char>(0xC0 + (code - 0x0410));
        p += 2;
        continue;
      }
    }
    size_t length = 0;
    const char32_t code_point = utf8::DecodeSequence(p, end, length);
    if (code_point == utf8::kInvalid) {
      ++p;
      continue;
    }
    const int byte = UnicodeToCp1251(code_point);
    if (byte >= 0) *o++ = static_cast<char>(byte);
    p += length;
  }
  return static_cast<size_t>(o - out);
}

Utf8Tally TallyUtf8(std::string_view bytes) {
  Utf8Tally tally;
  const Byte* const begin = Bytes(bytes);
  const Byte* const end = begin + bytes.size();
  const Byte* p = begin;
  while (p < end) {
    uint64_t word;
    while (end - p >= 8 && AsciiWord(p, word)) p += 8;
    if (p == end) break;
    if (*p < 0x80) {
      ++p;
      continue;
    }
    size_t length = 0;
    if (utf8::DecodeSequence(p, end, length) == utf8::kInvalid) {
      if (tally.bad_bytes++ == 0) tally.first_bad = static_cast<size_t>(p - begin);
      ++p;
    } else {
      ++tally.characters;
      p += length;
    }
  }
  return tally;
}

}  // namespace sobesednik
