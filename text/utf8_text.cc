// The UTF-8 check and the conversion to CP1251. Both go eight bytes a step
// through text of ASCII and two-byte characters (the conversion: ASCII and
// the letters А to я), which is nearly all of a Russian text, and one
// character a step through anything else.
#include "text/utf8_text.h"

#include <bit>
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

// Eight bytes at a time: byte i of a word is in bits 8i to 8i + 7 (memcpy
// into an integer is little-endian on every target we build for), and a
// mask holds 0x80 in each byte it selects. A word is taken whole, a
// sequence that its last byte leads going on in the next: the next word's
// place never waits on what this one holds.
constexpr uint64_t kHigh = 0x8080808080808080ull;

static_assert(std::endian::native == std::endian::little);

inline uint64_t Load(const Byte* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The bytes of `word` that are not zero.
inline uint64_t NonZero(uint64_t word) { return (((word & ~kHigh) + ~kHigh) | word) & kHigh; }

// The bytes of `word` that continue a sequence (10xxxxxx) and those that
// lead one (11xxxxxx).
inline uint64_t Continuations(uint64_t word) { return word & ~(word << 1) & kHigh; }
inline uint64_t Leads(uint64_t word) { return word & (word << 1) & kHigh; }

// `word` moved one byte on, the last byte of the word before it, `last`,
// first: byte i of it is the byte before byte i of `word`.
inline uint64_t Before(uint64_t word, uint64_t last) { return (word << 8) | (last >> 56); }

// Whether `word`, after `last`, holds nothing but ASCII and two-byte
// sequences (lead C2 to DF), each begun in it or led by the last byte of
// `last`; the sequence its own last byte leads is for the next word.
inline bool TwoByteWord(uint64_t word, uint64_t last) {
  const uint64_t leads = Leads(word);
  // A lead of three or four bytes (111xxxxx), or C0 and C1, which lead
  // only overlong sequences.
  const uint64_t bad_leads = leads & ((word << 2) | ~NonZero(word & 0x1E1E1E1E1E1E1E1Eull));
  return (bad_leads | (Continuations(word) ^ Leads(Before(word, last)))) == 0;
}

// Converts `word`, after `last`, when it holds nothing but ASCII and the
// letters А to я (D0 90 to D0 BF, D1 80 to D1 8F), each begun in it or led
// by the last byte of `last`; the letter its own last byte leads is for the
// next word. Writes the CP1251 at `o` and moves `o` past it; returns false,
// writing nothing, for any other word. It writes up to eight bytes from
// `o`, but to the bytes of `o` beyond what it gives only a byte of `word`
// where that byte stands or further on: `o` may be `word`'s place or lie
// before it in the same buffer.
inline bool CyrillicWord(uint64_t word, uint64_t last, char*& o) {
  const uint64_t before = Before(word, last);
  const uint64_t leads = Leads(word);
  const uint64_t continuations = Continuations(word);
  // Every lead D0 or D1, and every continuation right after one.
  const uint64_t bad = (leads & NonZero((word & 0xFEFEFEFEFEFEFEFEull) ^ 0xD0D0D0D0D0D0D0D0ull)) |
                       (continuations ^ Leads(before));
  // D0 leads the continuations 90 to BF, which have bit 4 or 5 set, and D1
  // those from 80 to 8F, which have neither.
  const uint64_t upper = ((word & 0x3030303030303030ull) + 0x7070707070707070ull) & kHigh;
  const uint64_t after_d1 = (before << 7) & kHigh;
  if ((bad | ((upper ^ after_d1 ^ kHigh) & continuations)) != 0) return false;
  // A letter is its continuation byte plus 30 after D0, plus 70 after D1,
  // and takes the continuation's place; each byte is added alone, with no
  // carry. The leads are dropped.
  const uint64_t in_letter = (continuations >> 7) * 0xFF;
  const uint64_t add = (0x3030303030303030ull | (after_d1 >> 1)) & in_letter;
  const uint64_t letters = ((word & ~kHigh) + add) ^ (word & kHigh);
  const uint64_t bytes = (word & ~in_letter) | (letters & in_letter);
  // Every byte is written; a lead, written where the next byte goes, is
  // written over by it.
  const uint64_t kept = ((~leads) >> 7) & 0x0101010101010101ull;
  // Byte i: how many bytes before it are kept, where byte i goes.
  const uint64_t place = (kept * 0x0101010101010101ull) << 8;
  for (int i = 0; i < 8; ++i) o[(place >> (8 * i)) & 0xFF] = static_cast<char>(bytes >> (8 * i));
  o += (place >> 56) + (kept >> 56);
  return true;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  const Byte* p = Bytes(bytes);
  const Byte* const end = p + bytes.size();
  while (p < end) {
    uint64_t last = 0;
    for (; end - p >= 8; p += 8) {
      const uint64_t word = Load(p);
      if (!TwoByteWord(word, last)) break;
      last = word;
    }
    // A sequence the last word's last byte leads is taken from its lead.
    if (Leads(last) >> 63) --p;
    if (p == end) break;
    if (*p < 0x80) {
      ++p;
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
    uint64_t last = 0;
    for (; end - p >= 8; p += 8) {
      const uint64_t word = Load(p);
      if ((word & kHigh) == 0 && (Leads(last) >> 63) == 0) {
        // ASCII through a register: in place, the output may overlap the
        // input.
        std::memcpy(o, &word, sizeof word);
        o += 8;
      } else if (!CyrillicWord(word, last, o)) {
        break;
      }
      last = word;
    }
    // A letter the last word's last byte leads is taken from its lead.
    if (Leads(last) >> 63) --p;
    if (p == end) break;
    const Byte lead = *p;
    if (lead < 0x80) {
      *o++ = static_cast<char>(*p++);
      continue;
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
