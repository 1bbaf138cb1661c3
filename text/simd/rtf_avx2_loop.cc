// The AVX2 block loop of the RTF decoder, compiled for AVX2 alone; the
// decoder calls it only on processors that have it (rtf_block_loops.h).
//
// It goes 64 bytes a step, as two halves of 32. Every byte is classified
// once, by two byte shuffles that look up its high and its low four bits in
// tables of class bits (hex digits, backslashes, quotes, braces, line
// breaks); the classes become masks, and those of the next block's first
// half (classified a step ahead and kept for the next step) show a token's
// later bytes, so integer shifts and ANDs find every "\'hh" at once. A
// backslash that starts no escape ("\par", once an entry in a knowledge file,
// or a stop) is looked at byte by byte. An escape's value is computed in its
// backslash's place, and the kept bytes are packed eight at a time by byte
// shuffles (avx2_pack.h). A block of plain text alone is stored as it is.
#include <immintrin.h>

#include <array>
#include <cstdint>

#include "text/simd/avx2_pack.h"
#include "text/simd/rtf_block_loops.h"

namespace sobesednik::rtf {
namespace {

using avx2::Pack16;

// Class bits of a byte. Each class is a set of high halves times a set of
// low halves, so a byte is in it where its bit is set in both the
// high-half table and the low-half table.
constexpr uint8_t kDigit = 0x01;      // 0-9
constexpr uint8_t kHexLetter = 0x02;  // a-f, A-F
constexpr uint8_t kLineBreak = 0x04;  // CR, LF
constexpr uint8_t kBrace = 0x08;      // { }
constexpr uint8_t kBackslash = 0x10;  // "\"
constexpr uint8_t kQuote = 0x20;      // "'"

constexpr std::array<uint8_t, 16> MakeHighTable() {
  std::array<uint8_t, 16> t{};
  t[0x0] = kLineBreak;
  t[0x2] = kQuote;
  t[0x3] = kDigit;
  t[0x4] = kHexLetter;
  t[0x5] = kBackslash;
  t[0x6] = kHexLetter;
  t[0x7] = kBrace;
  return t;
}
constexpr std::array<uint8_t, 16> MakeLowTable() {
  std::array<uint8_t, 16> t{};
  for (unsigned i = 0; i <= 9; ++i) t[i] |= kDigit;
  for (unsigned i = 1; i <= 6; ++i) t[i] |= kHexLetter;
  t[0xA] |= kLineBreak;
  t[0xD] |= kLineBreak;
  t[0xB] |= kBrace;
  t[0xD] |= kBrace;
  t[0xC] |= kBackslash;
  t[0x7] |= kQuote;
  return t;
}
alignas(16) constexpr std::array<uint8_t, 16> kHighTable = MakeHighTable();
alignas(16) constexpr std::array<uint8_t, 16> kLowTable = MakeLowTable();

// The class masks of 32 bytes, bit i for byte i.
struct Classes {
  uint32_t hex, line_breaks, braces, backslashes, quotes;
};

inline __m256i Splat(char c) { return _mm256_set1_epi8(c); }
inline uint32_t Mask(__m256i bytes) { return static_cast<uint32_t>(_mm256_movemask_epi8(bytes)); }
// The mask of class bit `kBit` (a power of two below 0x80): the 16-bit shift
// brings it to the top of its byte (what it carries in from the byte below
// lands in bits it leaves alone).
template <int kBit>
inline uint32_t ClassMask(__m256i classes) {
  constexpr int shift = __builtin_ctz(0x80) - __builtin_ctz(kBit);
  return Mask(_mm256_slli_epi16(classes, shift));
}

inline Classes Classify(const Byte* p, __m256i high_table, __m256i low_table) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i nibble = Splat(0x0F);
  // Bytes 0x80-0xFF have high halves 8-F, which are in no class.
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
  const __m256i low = _mm256_and_si256(bytes, nibble);
  const __m256i classes =
      _mm256_and_si256(_mm256_shuffle_epi8(high_table, high), _mm256_shuffle_epi8(low_table, low));
  Classes c;
  // A digit or a hex letter (never both): adding 0x7F to those two bits
  // sets the top one.
  c.hex = Mask(_mm256_add_epi8(_mm256_and_si256(classes, Splat(kDigit | kHexLetter)), Splat(0x7F)));
  c.line_breaks = ClassMask<kLineBreak>(classes);
  c.braces = ClassMask<kBrace>(classes);
  c.backslashes = ClassMask<kBackslash>(classes);
  c.quotes = ClassMask<kQuote>(classes);
  return c;
}

// A hex digit's value (what a byte that is none becomes does not matter):
// the low four bits, plus 9 for the letters ('A' and 'a' end in 1).
inline __m256i HexDigitValue(__m256i bytes) {
  const __m256i letter = _mm256_cmpgt_epi8(bytes, Splat('9'));
  return _mm256_add_epi8(_mm256_and_si256(bytes, Splat(0x0F)), _mm256_and_si256(letter, Splat(9)));
}

// Whether `c` may go on a control word: a letter, a digit or "-" after
// "\par" makes another word (or a parameter) of it.
inline bool IsWordByte(Byte c) {
  const Byte lower = c | 0x20;
  return (lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

inline uint64_t Join(uint32_t low, uint32_t high) { return uint64_t{high} << 32 | low; }

// The 32 bytes at `p` as they are decoded where they are: an escape's value
// in its backslash's place, "\n" in that of "\par" where `pars` is set, the
// other bytes as they are (a backslash that starts no token is never kept,
// so what it becomes does not matter).
inline __m256i Text(const Byte* p, bool pars) {
  const auto load = [p](int offset) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + offset));
  };
  const __m256i b0 = load(0);
  // The first digit's value moved to the high four bits (the 16-bit shift
  // carries bits into the byte above, which the mask clears), the second's
  // in the low four.
  const __m256i value =
      _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(HexDigitValue(load(2)), 4),
                                       Splat(static_cast<char>(0xF0))),
                      HexDigitValue(load(3)));
  const __m256i backslash = _mm256_cmpeq_epi8(b0, Splat('\\'));
  const __m256i text = _mm256_blendv_epi8(b0, value, backslash);
  if (!pars) return text;
  return _mm256_blendv_epi8(text, Splat('\n'),
                            _mm256_and_si256(backslash, _mm256_cmpeq_epi8(load(1), Splat('p'))));
}

// Bytes `bits` of the 64 from `p` on, followed by the 32 of `ahead`, shifted
// down by `shift` (1-3): bit i tells of byte i + shift.
inline uint64_t After(uint64_t bits, uint32_t ahead, int shift) {
  return bits >> shift | uint64_t{ahead} << (64 - shift);
}

}  // namespace

const Byte* CopyBlocksAvx2(const Byte* p, const Byte* end, char*& out, const char* out_end) {
  char* o = out;
  // Bytes at the start of this block that belong to a token begun in the
  // block before.
  uint64_t carried = 0;
  if (end - p < kBlockReach || out_end - o < kBlockStore) return p;
  const __m256i high_table = _mm256_broadcastsi128_si256(
      _mm_load_si128(reinterpret_cast<const __m128i*>(kHighTable.data())));
  const __m256i low_table = _mm256_broadcastsi128_si256(
      _mm_load_si128(reinterpret_cast<const __m128i*>(kLowTable.data())));
  // The first half of each block is classified in the step before, as the
  // lookahead of its block.
  Classes first = Classify(p, high_table, low_table);
  while (end - p >= kBlockReach && out_end - o >= kBlockStore) {
    const Classes second = Classify(p + 32, high_table, low_table);
    const Classes ahead = Classify(p + 64, high_table, low_table);
    const uint64_t backslashes = Join(first.backslashes, second.backslashes);
    const uint64_t line_breaks = Join(first.line_breaks, second.line_breaks);
    const uint64_t braces = Join(first.braces, second.braces);
    if ((backslashes | line_breaks | braces | carried) == 0) {
      // Plain text alone: every byte is kept as it is.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 32),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)));
      o += 64;
      p += 64;
      first = ahead;
      continue;
    }
    const uint64_t hex = Join(first.hex, second.hex);
    const uint64_t escapes = backslashes &
                             After(Join(first.quotes, second.quotes), ahead.quotes, 1) &
                             After(hex, ahead.hex, 2) & After(hex, ahead.hex, 3);
    // A backslash that starts no escape starts "\par" or is a stop; they are
    // told apart byte by byte up to the first stop (only tokens before it are
    // taken).
    uint64_t pars = 0, spaced_pars = 0;
    for (uint64_t others = backslashes & ~escapes; others != 0; others &= others - 1) {
      const int at = __builtin_ctzll(others);
      const Byte* token = p + at;
      if (token[1] != 'p' || token[2] != 'a' || token[3] != 'r' || IsWordByte(token[4])) break;
      pars |= uint64_t{1} << at;
      if (token[4] == ' ') spaced_pars |= uint64_t{1} << at;
    }

    // A token's three bytes after its backslash are dropped, as is the space
    // after "\par". Tokens are at least four bytes apart, so the three
    // shifted copies never overlap; the bits shifted out fall into the next
    // block.
    const uint64_t tokens = escapes | pars;
    const uint64_t inner = tokens << 1 | tokens << 2 | tokens << 3;
    const uint64_t spill = tokens >> 63 | tokens >> 62 | tokens >> 61 | spaced_pars >> 60;
    const uint64_t dropped = inner | spaced_pars << 4 | carried | line_breaks;
    const uint64_t stops = (backslashes & ~tokens) | braces;
    const unsigned taken = stops != 0 ? static_cast<unsigned>(__builtin_ctzll(stops)) : 64;

    uint64_t keep = ~dropped;
    if (taken < 64) keep &= (uint64_t{1} << taken) - 1;
    const __m256i low_text = Text(p, pars != 0);
    const __m256i high_text = Text(p + 32, pars != 0);
    o += Pack16(_mm256_castsi256_si128(low_text), static_cast<unsigned>(keep & 0xFFFF), o);
    o += Pack16(_mm256_extracti128_si256(low_text, 1), static_cast<unsigned>(keep >> 16 & 0xFFFF),
                o);
    o += Pack16(_mm256_castsi256_si128(high_text), static_cast<unsigned>(keep >> 32 & 0xFFFF), o);
    o += Pack16(_mm256_extracti128_si256(high_text, 1), static_cast<unsigned>(keep >> 48), o);
    if (taken < 64) {
      // Every token before a stop ends before it: a token's bytes after its
      // backslash are a quote, letters or digits, never a stop.
      out = o;
      return p + taken;
    }
    carried = spill;
    p += 64;
    first = ahead;
  }
  out = o;
  // The last bytes of a token begun near the end of the last block are
  // accounted for already: skip them.
  return p + (carried == 0 ? 0 : __builtin_ctzll(~carried));
}

}  // namespace sobesednik::rtf
