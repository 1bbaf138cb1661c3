// Line breaks found with SSE2 on x86-64, and with eight-byte words anywhere.
//
// The SSE2 loops compare 64 bytes with LF and with CR at a time, into one
// bit a byte. Counting adds the compare results up in byte lanes, so it never
// looks at a break on its own. Writing the ends takes each break's bit in
// turn; as most blocks of a text of long lines hold one break or none, the
// first two of a block are written without a branch.
#include "text/line_breaks.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sobesednik {
namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;

// The high bit of every byte of `word` that is zero, and no other bit.
uint64_t ZeroBytes(uint64_t word) { return ~(((word & kLows) + kLows) | word | kLows); }

// The number of bytes of `mask` whose high bit is set (no other bit is): the
// bits moved to the bytes' low ends and summed by one multiplication.
size_t HighBits(uint64_t mask) { return static_cast<size_t>(((mask >> 7) * kOnes) >> 56); }

// `breaks` with the breaks of `text` from `i` on added, one byte at a time;
// `cr_before` tells whether the byte before `i` is a CR whose break is
// counted already.
LineBreaks CountTail(std::string_view text, size_t i, bool cr_before, LineBreaks breaks) {
  for (; i < text.size(); ++i) {
    if (text[i] == '\n') {
      if (!cr_before) ++breaks.count;
      ++breaks.bytes;
      cr_before = false;
    } else {
      cr_before = text[i] == '\r';
      breaks.count += cr_before;
      breaks.bytes += cr_before;
    }
  }
  return breaks;
}

// The ends of the breaks of `text` from `i` on, one byte at a time;
// `pending` tells whether the byte before `i` is a CR not yet written,
// whose end depends on whether an LF follows it.
uint32_t* WriteTail(std::string_view text, size_t i, bool pending, uint32_t* out) {
  for (; i < text.size(); ++i) {
    if (text[i] == '\n') {
      *out++ = static_cast<uint32_t>(i + 1);
      pending = false;
    } else {
      if (pending) *out++ = static_cast<uint32_t>(i);
      pending = text[i] == '\r';
    }
  }
  if (pending) *out++ = static_cast<uint32_t>(text.size());
  return out;
}

#if defined(__SSE2__)

// The sum of the sixteen byte lanes of `lanes`.
size_t SumOfLanes(__m128i lanes) {
  const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
  return static_cast<size_t>(_mm_cvtsi128_si64(sums)) +
         static_cast<size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
}

// One bit for each of the 64 bytes at `p` that equals the byte of `c`.
uint64_t Matches(const char* p, __m128i c) {
  uint64_t mask = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c)));
    mask |= uint64_t{bits} << (16 * part);
  }
  return mask;
}

#endif

}  // namespace

LineBreaks CountLineBreaksByWords(std::string_view text) {
  LineBreaks breaks;
  size_t i = 0;
  bool cr_before = false;  // the byte before i is a CR
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    const uint64_t lf = ZeroBytes(word ^ (kOnes * '\n'));
    const uint64_t cr = ZeroBytes(word ^ (kOnes * '\r'));
    // Bytes are in memory order from the low end of the word; an LF right
    // after a CR is no break of its own.
    const size_t bytes = HighBits(lf) + HighBits(cr);
    breaks.bytes += bytes;
    breaks.count += bytes - HighBits(cr & (lf >> 8));
    if (cr_before && (lf & 0x80) != 0) --breaks.count;
    cr_before = (cr >> 63) != 0;
  }
  return CountTail(text, i, cr_before, breaks);
}

uint32_t* WriteLineEndsByWords(std::string_view text, uint32_t* out) {
  size_t i = 0;
  bool pending = false;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    const uint64_t lf = ZeroBytes(word ^ (kOnes * '\n'));
    const uint64_t cr = ZeroBytes(word ^ (kOnes * '\r'));
    if (!pending && (lf | cr) == 0) continue;
    out = WriteTail(text.substr(0, i + 8), i, pending, out);
    // A CR in the word's last byte waits for the next byte.
    pending = (cr >> 63) != 0;
    if (pending) --out;
  }
  return WriteTail(text, i, pending, out);
}

#if defined(__SSE2__)

LineBreaks CountLineBreaks(std::string_view text) {
  const char* const p = text.data();
  const __m128i lf_byte = _mm_set1_epi8('\n');
  const __m128i cr_byte = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  LineBreaks breaks;
  size_t i = 0;
  __m128i cr_before = zero;  // the CRs of the 16 bytes before i
  while (i + 16 <= text.size()) {
    // Each lane counts down by one for each break, and each byte of a
    // break, it sees, up to 255 times before the lanes are summed.
    __m128i count_lanes = zero;
    __m128i byte_lanes = zero;
    for (int step = 0; step < 255 && i + 16 <= text.size(); ++step, i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i lf = _mm_cmpeq_epi8(bytes, lf_byte);
      const __m128i cr = _mm_cmpeq_epi8(bytes, cr_byte);
      // A CR before each byte: this block's CRs one byte on, the last CR of
      // the block before first.
      const __m128i cr_behind = _mm_or_si128(_mm_slli_si128(cr, 1), _mm_srli_si128(cr_before, 15));
      count_lanes = _mm_sub_epi8(count_lanes, _mm_or_si128(cr, _mm_andnot_si128(cr_behind, lf)));
      byte_lanes = _mm_sub_epi8(byte_lanes, _mm_or_si128(cr, lf));
      cr_before = cr;
    }
    breaks.count += SumOfLanes(count_lanes);
    breaks.bytes += SumOfLanes(byte_lanes);
  }
  return CountTail(text, i, i > 0 && p[i - 1] == '\r', breaks);
}

uint32_t* WriteLineEnds(std::string_view text, uint32_t* out) {
  const char* const p = text.data();
  const __m128i lf_byte = _mm_set1_epi8('\n');
  const __m128i cr_byte = _mm_set1_epi8('\r');
  size_t i = 0;
  bool pending = false;  // the byte before i is a CR not yet written
  for (; i + 64 <= text.size(); i += 64) {
    const uint64_t lf = Matches(p + i, lf_byte);
    const uint64_t cr = Matches(p + i, cr_byte);
    if (pending && (lf & 1) == 0) *out++ = static_cast<uint32_t>(i);
    // A break ends after every LF and after every CR no LF follows; a CR in
    // the block's last byte waits for the next block.
    pending = (cr >> 63) != 0;
    uint64_t ends = (lf | (cr & ~(lf >> 1))) & ~(uint64_t{pending} << 63);
    const auto after = static_cast<uint32_t>(i + 1);
    constexpr uint64_t kStop = uint64_t{1} << 63;  // keeps the count of an empty mask defined
    for (int unrolled = 0; unrolled < 2; ++unrolled) {
      *out = after + static_cast<uint32_t>(__builtin_ctzll(ends | kStop));
      out += ends != 0;
      ends &= ends - 1;
    }
    for (; ends != 0; ends &= ends - 1) {
      *out++ = after + static_cast<uint32_t>(__builtin_ctzll(ends));
    }
  }
  return WriteTail(text, i, pending, out);
}

#else

LineBreaks CountLineBreaks(std::string_view text) { return CountLineBreaksByWords(text); }

uint32_t* WriteLineEnds(std::string_view text, uint32_t* out) {
  return WriteLineEndsByWords(text, out);
}

#endif

}  // namespace sobesednik
