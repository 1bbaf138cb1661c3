// The AVX2 block loops of the UTF-8 check and conversion, compiled for AVX2
// alone; they are called only on processors that have it
// (utf8_block_loops.h).
//
// A block is 64 bytes, as two halves of 32, and a second load one byte
// further on puts each byte's successor under it, so byte compares find
// every letter А-я (a lead D0 over a second byte 90-BF, or D1 over 80-8F) at
// once. A letter's CP1251 byte is its second byte plus 0x30 (А-п) or 0x70
// (р-я), computed in its lead's place; the second bytes are dropped and the
// rest packed eight at a time by byte shuffles (avx2_pack.h). A letter whose
// lead ends a block has its second byte at the start of the next, which is
// then taken as read.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "text/simd/avx2_pack.h"
#include "text/simd/utf8_block_loops.h"

namespace sobesednik::utf8 {
namespace {

inline __m256i Splat(int c) { return _mm256_set1_epi8(static_cast<char>(c)); }
inline uint32_t Mask(__m256i bytes) { return static_cast<uint32_t>(_mm256_movemask_epi8(bytes)); }
inline uint64_t Join(uint32_t low, uint32_t high) { return uint64_t{high} << 32 | low; }

// What the 32 bytes at `p` (and the byte after them) hold.
struct Half {
  uint32_t ascii;    // bytes below 0x80
  uint32_t letters;  // leads of letters А-я
  __m256i text;      // the bytes, a letter's CP1251 byte in its lead's place
};

inline Half Classify(const Byte* p) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
  // As signed bytes, second bytes 80-8F are -128 to -113, and 90-BF are
  // -112 to -65.
  const __m256i lower_second = _mm256_cmpgt_epi8(Splat(-112), next);
  const __m256i upper_second =
      _mm256_and_si256(_mm256_cmpgt_epi8(next, Splat(-113)), _mm256_cmpgt_epi8(Splat(-64), next));
  const __m256i upper = _mm256_and_si256(_mm256_cmpeq_epi8(bytes, Splat(0xD0)), upper_second);
  const __m256i lower = _mm256_and_si256(_mm256_cmpeq_epi8(bytes, Splat(0xD1)), lower_second);
  const __m256i letters = _mm256_or_si256(upper, lower);
  const __m256i offset =
      _mm256_or_si256(_mm256_and_si256(upper, Splat(0x30)), _mm256_and_si256(lower, Splat(0x70)));
  Half h;
  h.ascii = ~Mask(bytes);
  h.letters = Mask(letters);
  h.text = _mm256_blendv_epi8(bytes, _mm256_add_epi8(next, offset), letters);
  return h;
}

// Bytes that are ASCII or part of a letter, `carried` being the bytes at the
// start that belong to a letter of the block before.
inline uint64_t Covered(uint64_t ascii, uint64_t letters, uint64_t carried) {
  return ascii | letters | letters << 1 | carried;
}

// Packs the bytes of `low` and `high` whose bits are set in `keep` to `o`;
// returns how many. Writes up to 16 bytes past the last of the 64 bytes'
// quarter it writes from.
inline unsigned Pack64(__m256i low, __m256i high, uint64_t keep, char* o) {
  char* const start = o;
  o += avx2::Pack16(_mm256_castsi256_si128(low), static_cast<unsigned>(keep & 0xFFFF), o);
  o +=
      avx2::Pack16(_mm256_extracti128_si256(low, 1), static_cast<unsigned>(keep >> 16 & 0xFFFF), o);
  o += avx2::Pack16(_mm256_castsi256_si128(high), static_cast<unsigned>(keep >> 32 & 0xFFFF), o);
  o += avx2::Pack16(_mm256_extracti128_si256(high, 1), static_cast<unsigned>(keep >> 48), o);
  return static_cast<unsigned>(o - start);
}

}  // namespace

const Byte* CheckBlocksAvx2(const Byte* p, const Byte* end) {
  uint64_t carried = 0;
  while (end - p >= kBlockReach) {
    const Half low = Classify(p);
    const Half high = Classify(p + 32);
    const uint64_t letters = Join(low.letters, high.letters);
    const uint64_t stops = ~Covered(Join(low.ascii, high.ascii), letters, carried);
    if (stops != 0) return p + __builtin_ctzll(stops);
    carried = letters >> 63;
    p += 64;
  }
  return p + carried;
}

const Byte* ConvertBlocksAvx2(const Byte* p, const Byte* end, char*& out) {
  char* o = out;
  uint64_t carried = 0;
  while (end - p >= kBlockReach) {
    // Both halves are loaded before anything is stored: in place, the
    // stores may reach into this block's bytes (never past them, as the
    // output is never ahead of the input).
    const Half low = Classify(p);
    const Half high = Classify(p + 32);
    const uint64_t ascii = Join(low.ascii, high.ascii);
    const uint64_t letters = Join(low.letters, high.letters);
    const uint64_t stops = ~Covered(ascii, letters, carried);
    if (stops != 0) {
      // Packed aside and only the kept bytes copied: in place, those after
      // them have not been taken yet.
      const unsigned taken = static_cast<unsigned>(__builtin_ctzll(stops));
      const uint64_t keep = (ascii | letters) & ((uint64_t{1} << taken) - 1);
      char packed[64 + 16];
      const unsigned count = Pack64(low.text, high.text, keep, packed);
      std::memcpy(o, packed, count);
      out = o + count;
      return p + taken;
    }
    if (ascii == ~uint64_t{0}) {
      // ASCII alone: stored as it is.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), low.text);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 32), high.text);
      o += 64;
    } else {
      o += Pack64(low.text, high.text, ascii | letters, o);
    }
    carried = letters >> 63;
    p += 64;
  }
  out = o;
  return p + carried;
}

}  // namespace sobesednik::utf8
