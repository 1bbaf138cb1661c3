// The AVX-512 VBMI2 block loops of the UTF-8 check and conversion, compiled
// for that instruction set alone; they are called only on processors that
// have it (utf8_block_loops.h).
//
// A block is 64 bytes, and a second load one byte further on puts each
// byte's successor under it, so masked compares find every letter А-я (a
// lead D0 over a second byte 90-BF, or D1 over 80-8F) at once. A letter's
// CP1251 byte is its second byte plus 0x30 (А-п) or 0x70 (р-я), computed in
// its lead's place; the second bytes are dropped and one compress
// instruction packs the rest. A letter whose lead ends a block has its
// second byte at the start of the next, which is then taken as read.
#include <immintrin.h>

#include <cstdint>

#include "text/simd/utf8_block_loops.h"

namespace sobesednik::utf8 {
namespace {

// What the 64 bytes at `p` (and the byte after them) hold.
struct Block {
  __m512i bytes;
  __m512i next;    // the bytes one further on
  uint64_t ascii;  // bytes below 0x80
  uint64_t upper;  // leads of А-п
  uint64_t lower;  // leads of р-я
  // Bytes that are ASCII or part of a letter, `carried` being the bytes at
  // the start that belong to a letter of the block before.
  uint64_t Covered(uint64_t carried) const {
    const uint64_t letters = upper | lower;
    return ascii | letters | letters << 1 | carried;
  }
};

inline Block Classify(const Byte* p) {
  Block b;
  b.bytes = _mm512_loadu_si512(p);
  b.next = _mm512_loadu_si512(p + 1);
  b.ascii = ~_mm512_movepi8_mask(b.bytes);
  const __mmask64 d0 = _mm512_cmpeq_epi8_mask(b.bytes, _mm512_set1_epi8(static_cast<char>(0xD0)));
  const __mmask64 d1 = _mm512_cmpeq_epi8_mask(b.bytes, _mm512_set1_epi8(static_cast<char>(0xD1)));
  // Second bytes 90-BF and 80-8F, by unsigned compares of their distance
  // from the range's start.
  b.upper = _mm512_mask_cmple_epu8_mask(
      d0, _mm512_sub_epi8(b.next, _mm512_set1_epi8(static_cast<char>(0x90))),
      _mm512_set1_epi8(0x2F));
  b.lower = _mm512_mask_cmple_epu8_mask(
      d1, _mm512_sub_epi8(b.next, _mm512_set1_epi8(static_cast<char>(0x80))),
      _mm512_set1_epi8(0x0F));
  return b;
}

}  // namespace

const Byte* CheckBlocksAvx512(const Byte* p, const Byte* end) {
  uint64_t carried = 0;
  while (end - p >= kBlockReach) {
    const Block b = Classify(p);
    const uint64_t stops = ~b.Covered(carried);
    if (stops != 0) return p + _tzcnt_u64(stops);
    carried = (b.upper | b.lower) >> 63;
    p += 64;
  }
  return p + carried;
}

const Byte* ConvertBlocksAvx512(const Byte* p, const Byte* end, char*& out) {
  char* o = out;
  uint64_t carried = 0;
  while (end - p >= kBlockReach) {
    const Block b = Classify(p);
    const uint64_t stops = ~b.Covered(carried);
    const unsigned taken = stops != 0 ? static_cast<unsigned>(_tzcnt_u64(stops)) : 64;
    __m512i text = _mm512_mask_add_epi8(b.bytes, b.upper, b.next, _mm512_set1_epi8(0x30));
    text = _mm512_mask_add_epi8(text, b.lower, b.next, _mm512_set1_epi8(0x70));
    const uint64_t keep = _bzhi_u64(b.ascii | b.upper | b.lower, taken);
    const unsigned count = static_cast<unsigned>(_mm_popcnt_u64(keep));
    // A masked store writes the kept bytes alone: in place, the bytes after
    // them may not have been taken yet.
    _mm512_mask_storeu_epi8(o, _bzhi_u64(~uint64_t{0}, count),
                            _mm512_maskz_compress_epi8(keep, text));
    o += count;
    if (taken < 64) {
      out = o;
      return p + taken;
    }
    carried = (b.upper | b.lower) >> 63;
    p += 64;
  }
  out = o;
  return p + carried;
}

}  // namespace sobesednik::utf8
