// The AVX2 block loop of the RTF decoder, compiled for AVX2 alone; the
// decoder calls it only on processors that have it (rtf_block_loops.h).
//
// It finds tokens as the AVX-512 loop does: a block of 64 bytes is taken as
// two halves of 32, and loads one to four bytes further on put a token's
// later bytes under its backslash, so byte compares find every "\'hh" and
// "\par" at once and an escape's value is computed in its backslash's place.
// The halves' compare results become 64-bit masks, and from there on the work
// is the same: which bytes to drop, where the first stop is. AVX2 has no
// compress instruction, so the kept bytes are packed eight at a time by byte
// shuffles whose patterns come from a table indexed by the eight keep bits.
#include <immintrin.h>

#include <array>
#include <cstdint>

#include "knowledge/rtf_block_loops.h"

namespace sobesednik::rtf {
namespace {

// For every set of eight keep bits, the indices of the kept bytes in order,
// packed into the low bytes of a 64-bit word; the rest point at byte 0 (what
// lands there is overwritten by the next group's store).
constexpr std::array<uint64_t, 256> kPackPatterns = [] {
  std::array<uint64_t, 256> patterns{};
  for (unsigned keep = 0; keep < 256; ++keep) {
    uint64_t pattern = 0;
    int filled = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((keep >> bit) & 1) pattern |= uint64_t{bit} << (8 * filled++);
    }
    patterns[keep] = pattern;
  }
  return patterns;
}();

// The compare results of one half block, as vectors of 0x00 / 0xFF.
struct Half {
  uint32_t backslashes, escapes, pars, spaced_pars, line_breaks, braces;
  __m256i text;  // the byte itself, an escape's value, or "\n" for "\par"
};

inline __m256i Splat(char c) { return _mm256_set1_epi8(c); }

// Whether each byte lies in lo..hi (7-bit bounds); bytes 0x80-0xFF never do.
inline __m256i InRange(__m256i bytes, char lo, char hi) {
  return _mm256_and_si256(_mm256_cmpgt_epi8(bytes, Splat(static_cast<char>(lo - 1))),
                          _mm256_cmpgt_epi8(Splat(static_cast<char>(hi + 1)), bytes));
}

inline uint32_t Mask(__m256i bytes) { return static_cast<uint32_t>(_mm256_movemask_epi8(bytes)); }

// Whether each byte is a hex digit, and its value where it is one.
inline __m256i IsHex(__m256i bytes) {
  // Letters in lower case; the digits are tested on the bytes as they are,
  // since 0x10-0x19 too would become digits.
  const __m256i lower = _mm256_or_si256(bytes, Splat(0x20));
  return _mm256_or_si256(InRange(bytes, '0', '9'), InRange(lower, 'a', 'f'));
}
inline __m256i HexDigitValue(__m256i bytes) {
  // The low four bits, plus 9 for the letters ('A' and 'a' end in 1).
  const __m256i letter = _mm256_cmpgt_epi8(bytes, Splat('9'));
  return _mm256_add_epi8(_mm256_and_si256(bytes, Splat(0x0F)), _mm256_and_si256(letter, Splat(9)));
}

inline Half Examine(const Byte* p) {
  auto load = [p](int offset) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + offset));
  };
  const __m256i b0 = load(0), b1 = load(1), b2 = load(2), b3 = load(3), b4 = load(4);
  const __m256i backslash = _mm256_cmpeq_epi8(b0, Splat('\\'));
  const __m256i escape =
      _mm256_and_si256(_mm256_and_si256(backslash, _mm256_cmpeq_epi8(b1, Splat('\''))),
                       _mm256_and_si256(IsHex(b2), IsHex(b3)));
  // "\par" ends at a byte that cannot go on a control word: a letter, a
  // digit or "-" there makes another word (or a parameter) of it.
  const __m256i lower4 = _mm256_or_si256(b4, Splat(0x20));
  const __m256i word4 =
      _mm256_or_si256(_mm256_or_si256(InRange(lower4, 'a', 'z'), InRange(b4, '0', '9')),
                      _mm256_cmpeq_epi8(b4, Splat('-')));
  const __m256i par = _mm256_andnot_si256(
      word4, _mm256_and_si256(_mm256_and_si256(backslash, _mm256_cmpeq_epi8(b1, Splat('p'))),
                              _mm256_and_si256(_mm256_cmpeq_epi8(b2, Splat('a')),
                                               _mm256_cmpeq_epi8(b3, Splat('r')))));
  Half half;
  half.backslashes = Mask(backslash);
  half.escapes = Mask(escape);
  half.pars = Mask(par);
  half.spaced_pars = Mask(_mm256_and_si256(par, _mm256_cmpeq_epi8(b4, Splat(' '))));
  half.line_breaks =
      Mask(_mm256_or_si256(_mm256_cmpeq_epi8(b0, Splat('\r')), _mm256_cmpeq_epi8(b0, Splat('\n'))));
  half.braces =
      Mask(_mm256_or_si256(_mm256_cmpeq_epi8(b0, Splat('{')), _mm256_cmpeq_epi8(b0, Splat('}'))));
  // The first digit's value moved to the high four bits (the 16-bit shift
  // carries bits into the byte above, which the mask clears), the second's
  // in the low four.
  const __m256i value = _mm256_or_si256(
      _mm256_and_si256(_mm256_slli_epi16(HexDigitValue(b2), 4), Splat(static_cast<char>(0xF0))),
      HexDigitValue(b3));
  // A backslash that starts no token is never kept, so what it becomes
  // does not matter: "\n" wherever "p" follows, the escape's value elsewhere.
  const __m256i token_text =
      _mm256_blendv_epi8(value, Splat('\n'), _mm256_cmpeq_epi8(b1, Splat('p')));
  half.text = _mm256_blendv_epi8(b0, token_text, backslash);
  return half;
}

inline uint64_t Join(uint32_t low, uint32_t high) { return uint64_t{high} << 32 | low; }

// Packs the bytes of `bytes` (16) whose bits are set in `keep` (16 bits) to
// `o`, writing 16 bytes there; returns how many were kept.
inline unsigned Pack16(__m128i bytes, unsigned keep, char* o) {
  const unsigned low = keep & 0xFF, high = keep >> 8;
  const __m128i pattern =
      _mm_set_epi64x(static_cast<long long>(kPackPatterns[high] + 0x0808080808080808ull),
                     static_cast<long long>(kPackPatterns[low]));
  const __m128i packed = _mm_shuffle_epi8(bytes, pattern);
  const unsigned low_count = static_cast<unsigned>(__builtin_popcount(low));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o), packed);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o + low_count), _mm_unpackhi_epi64(packed, packed));
  return low_count + static_cast<unsigned>(__builtin_popcount(high));
}

}  // namespace

const Byte* CopyBlocksAvx2(const Byte* p, const Byte* end, char*& out, const char* out_end) {
  char* o = out;
  // Bytes at the start of this block that belong to a token begun in the
  // block before.
  uint64_t carried = 0;
  while (end - p >= kBlockReach && out_end - o >= kBlockStore) {
    const Half lo = Examine(p);
    const Half hi = Examine(p + 32);
    const uint64_t backslashes = Join(lo.backslashes, hi.backslashes);
    const uint64_t escapes = Join(lo.escapes, hi.escapes);
    const uint64_t pars = Join(lo.pars, hi.pars);
    const uint64_t spaced_pars = Join(lo.spaced_pars, hi.spaced_pars);
    const uint64_t line_breaks = Join(lo.line_breaks, hi.line_breaks);
    const uint64_t braces = Join(lo.braces, hi.braces);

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
    o += Pack16(_mm256_castsi256_si128(lo.text), static_cast<unsigned>(keep & 0xFFFF), o);
    o +=
        Pack16(_mm256_extracti128_si256(lo.text, 1), static_cast<unsigned>(keep >> 16 & 0xFFFF), o);
    o += Pack16(_mm256_castsi256_si128(hi.text), static_cast<unsigned>(keep >> 32 & 0xFFFF), o);
    o += Pack16(_mm256_extracti128_si256(hi.text, 1), static_cast<unsigned>(keep >> 48), o);
    if (taken < 64) {
      // Every token before a stop ends before it: a token's bytes after its
      // backslash are a quote, letters or digits, never a stop.
      out = o;
      return p + taken;
    }
    carried = spill;
    p += 64;
  }
  out = o;
  // The last bytes of a token begun near the end of the last block are
  // accounted for already: skip them.
  return p + (carried == 0 ? 0 : __builtin_ctzll(~carried));
}

}  // namespace sobesednik::rtf
