// The AVX-512 VBMI2 block loop of the RTF decoder, compiled for that
// instruction set alone; the decoder calls it only on processors that have it
// (rtf_block_loops.h).
#include <immintrin.h>

#include <array>
#include <cstdint>

#include "text/simd/rtf_block_loops.h"
#include "text/rtf_byte_loop.h"

namespace sobesednik::rtf {
namespace {

constexpr bool IsLetter(Byte c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsDigit(Byte c) { return c >= '0' && c <= '9'; }

// Classes of the 7-bit characters for the block loop: a hex digit's value in
// the low four bits, kHexDigit for hex digits, kWordCharacter for what may go
// on a control word (letters, digits, "-").
constexpr Byte kHexDigit = 0x10;
constexpr Byte kWordCharacter = 0x20;

alignas(64) constexpr std::array<Byte, 128> kClasses = [] {
  std::array<Byte, 128> classes{};
  for (unsigned c = 0; c < 128; ++c) {
    const Byte b = static_cast<Byte>(c);
    if (IsLetter(b) || IsDigit(b) || b == '-') classes[c] = kWordCharacter;
    if (HexValue(c) >= 0) classes[c] |= kHexDigit | static_cast<Byte>(HexValue(c));
  }
  return classes;
}();

// The class of every byte of `bytes`; 0 for bytes 0x80-0xFF.
inline __m512i Classify(__m512i bytes, __m512i low_table, __m512i high_table) {
  const __mmask64 ascii = _mm512_cmpge_epi8_mask(bytes, _mm512_setzero_si512());
  return _mm512_maskz_permutex2var_epi8(ascii, low_table, bytes, high_table);
}

// The class of every byte of `bytes`, bytes 0x80-0xFF taking that of their
// low seven bits: enough where a wrong class can only make the loop stop.
inline __m512i ClassifyLoosely(__m512i bytes, __m512i low_table, __m512i high_table) {
  return _mm512_permutex2var_epi8(low_table, bytes, high_table);
}

}  // namespace

// The block loop for processors with AVX-512 VBMI2. It takes what fills most
// of a knowledge file: plain characters, "\'hh" escapes, "\par" (with its
// delimiting space) and line breaks of the source.
//
// Blocks go at a fixed stride of 64 bytes, so no block waits for the one
// before it to be parsed. Four more loads, one to four bytes further on, put
// a token's later bytes under its backslash: masked compares find every
// token, and an escape's value is computed in its backslash's place. The
// token's other bytes are dropped (for a token begun near the end of a
// block, some of them in the next block), and one compress instruction packs
// the kept bytes. The loop stops before the first byte it cannot take (a
// brace, a backslash that starts neither token), or where `end` or `out_end`
// is near, and leaves the rest to the scalar loop.
const Byte* CopyBlocksAvx512(const Byte* p, const Byte* end, char*& out, const char* out_end) {
  char* o = out;
  const __m512i low_table = _mm512_load_si512(kClasses.data());
  const __m512i high_table = _mm512_load_si512(kClasses.data() + 64);
  const __m512i backslash = _mm512_set1_epi8('\\');
  const __m512i hex_digit = _mm512_set1_epi8(kHexDigit);
  const __m512i word_character = _mm512_set1_epi8(kWordCharacter);
  const __m512i high_nibble = _mm512_set1_epi8(static_cast<char>(0xF0));
  const __m512i line_feed = _mm512_set1_epi8('\n');
  // Bytes at the start of this block that belong to a token begun in the
  // block before.
  uint64_t carried = 0;

  while (end - p >= kBlockReach && out_end - o >= kBlockStore) {
    const __m512i b0 = _mm512_loadu_si512(p);
    const __m512i b1 = _mm512_loadu_si512(p + 1);
    const __m512i b2 = _mm512_loadu_si512(p + 2);
    const __m512i b3 = _mm512_loadu_si512(p + 3);
    const __m512i b4 = _mm512_loadu_si512(p + 4);
    const __m512i c2 = Classify(b2, low_table, high_table);
    const __m512i c3 = Classify(b3, low_table, high_table);
    // A byte 0x80-0xFF does end a control word, but may be taken for a
    // letter here; then "\par" is not recognised and the scalar loop takes it.
    const __m512i c4 = ClassifyLoosely(b4, low_table, high_table);

    const __mmask64 backslashes = _mm512_cmpeq_epi8_mask(b0, backslash);
    __mmask64 escapes = _mm512_mask_cmpeq_epi8_mask(backslashes, b1, _mm512_set1_epi8('\''));
    escapes = _mm512_mask_test_epi8_mask(escapes, c2, hex_digit);
    escapes = _mm512_mask_test_epi8_mask(escapes, c3, hex_digit);
    __mmask64 pars = _mm512_mask_cmpeq_epi8_mask(backslashes, b1, _mm512_set1_epi8('p'));
    pars = _mm512_mask_cmpeq_epi8_mask(pars, b2, _mm512_set1_epi8('a'));
    pars = _mm512_mask_cmpeq_epi8_mask(pars, b3, _mm512_set1_epi8('r'));
    pars = _mm512_mask_testn_epi8_mask(pars, c4, word_character);
    const uint64_t spaced_pars = _mm512_mask_cmpeq_epi8_mask(pars, b4, _mm512_set1_epi8(' '));
    const uint64_t line_breaks =
        _mm512_cmpeq_epi8_mask(b0, _mm512_set1_epi8('\r')) | _mm512_cmpeq_epi8_mask(b0, line_feed);
    const uint64_t braces = _mm512_cmpeq_epi8_mask(b0, _mm512_set1_epi8('{')) |
                            _mm512_cmpeq_epi8_mask(b0, _mm512_set1_epi8('}'));

    // A token's three bytes after its backslash are dropped, as is the space
    // after "\par". Tokens are at least four bytes apart, so multiplying by
    // 0b1110 sets those three bits for each without carries; the high half
    // of the product holds the bits that fall into the next block.
    const uint64_t tokens = escapes | pars;
    unsigned long long spill;
    const uint64_t inner = _mulx_u64(tokens, 14, &spill);
    const uint64_t dropped = inner | spaced_pars << 4 | carried | line_breaks;
    const uint64_t stops = (backslashes & ~tokens) | braces;
    const unsigned taken = stops != 0 ? static_cast<unsigned>(_tzcnt_u64(stops)) : 64;

    // An escape's value: the high nibble from its first digit's value
    // shifted up (the 16-bit shift also moves class bits into the low nibble
    // of the byte above, which the select leaves out), the low nibble from
    // its second digit's. 0xE4 selects bits of the first operand where the
    // third has ones, of the second elsewhere.
    const __m512i values =
        _mm512_ternarylogic_epi32(_mm512_slli_epi16(c2, 4), c3, high_nibble, 0xE4);
    __m512i text = _mm512_mask_blend_epi8(escapes, b0, values);
    text = _mm512_mask_mov_epi8(text, pars, line_feed);
    uint64_t keep = ~dropped;
    if (taken < 64) keep &= (uint64_t{1} << taken) - 1;
    _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(keep, text));
    o += _mm_popcnt_u64(keep);
    if (taken < 64) {
      // Every token before a stop ends before it: a token's bytes after its
      // backslash are a quote, letters or digits, never a stop.
      out = o;
      return p + taken;
    }
    carried = spill | spaced_pars >> 60;
    p += 64;
  }
  out = o;
  // The last bytes of a token begun near the end of the last block are
  // accounted for already: skip them.
  return p + _tzcnt_u64(~carried);
}

}  // namespace sobesednik::rtf
