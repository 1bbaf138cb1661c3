// Packing the kept bytes of 16 with SSSE3 byte shuffles, for the AVX2 block
// loop of the RTF decoder: include it only from a file compiled for AVX2.
//
// Each group of eight bytes is shuffled to the front by a pattern looked up
// by its eight keep bits, and the two groups are stored one after the other.
#pragma once

#include <immintrin.h>

#include <array>
#include <cstdint>

namespace sobesednik::avx2 {

// For every set of eight keep bits, the indices of the kept bytes in order,
// packed into the low bytes of a 64-bit word; the rest point at byte 0 (what
// lands there is overwritten by the next group's store).
inline constexpr std::array<uint64_t, 256> kPackPatterns = [] {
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
// The same for the high group: every index 8 higher.
inline constexpr std::array<uint64_t, 256> kHighPackPatterns = [] {
  std::array<uint64_t, 256> patterns = kPackPatterns;
  for (uint64_t& pattern : patterns) pattern += 0x0808080808080808ull;
  return patterns;
}();

// Packs the bytes of `bytes` (16) whose bits are set in `keep` (16 bits) to
// `o` and returns how many were kept. It writes 16 bytes from `o` on, what
// follows the kept ones being of no use.
inline unsigned Pack16(__m128i bytes, unsigned keep, char* o) {
  const unsigned low = keep & 0xFF, high = keep >> 8;
  const __m128i low_pattern =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kPackPatterns[low]));
  const __m128i high_pattern =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kHighPackPatterns[high]));
  const unsigned low_count = static_cast<unsigned>(__builtin_popcount(low));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(bytes, low_pattern));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o + low_count),
                   _mm_shuffle_epi8(bytes, high_pattern));
  return low_count + static_cast<unsigned>(__builtin_popcount(high));
}

}  // namespace sobesednik::avx2
