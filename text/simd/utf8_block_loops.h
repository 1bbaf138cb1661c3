// The block loops of the UTF-8 check and conversion, and the one place that
// picks among them.
//
// A block loop takes what fills most texts 64 bytes a step: ASCII and the
// two-byte sequences of the letters А to я (D0 90-BF, D1 80-8F). It stops
// before the first byte it cannot take (Ё, ё, any other sequence, a stray
// continuation byte, a lead whose sequence is cut or malformed), or where
// fewer than kBlockReach bytes are left, and leaves the rest to the byte loop
// (utf8_text.cc), which hands back to it where it can go on. Everything a
// block loop takes is well-formed, so the check stays exact. Each loop lives
// in a file of its own, compiled for its instruction set, and runs only where
// Utf8BlockLoopsFor has found that the processor has it.
#pragma once

#include <cstddef>

#include "text/simd_choice.h"

namespace sobesednik::utf8 {

using Byte = unsigned char;

// Returns how far from `p` the bytes are well-formed ASCII and letters А-я,
// in whole blocks as far as it goes. Reads up to kBlockReach bytes past `p`,
// never past `end`.
using CheckLoop = const Byte* (*)(const Byte* p, const Byte* end);

// Writes the CP1251 text of the bytes it takes from `p` to `out` (advanced
// past what it wrote) and returns where it stopped, as CheckLoop does. It
// writes nothing past `out` + (the returned place - `p`), so `out` may be
// `p` itself or lie before it (the conversion is then in place: it touches
// only bytes it has taken), or another buffer with that much space.
using ConvertLoop = const Byte* (*)(const Byte* p, const Byte* end, char*& out);

// A block and the byte after it, which tells whether a lead at the block's
// end starts a letter.
inline constexpr std::ptrdiff_t kBlockReach = 64 + 1;

struct BlockLoops {
  CheckLoop check = nullptr;
  ConvertLoop convert = nullptr;
};

// 64 bytes a step with AVX-512 VBMI2 (mask compares and compress).
const Byte* CheckBlocksAvx512(const Byte* p, const Byte* end);
const Byte* ConvertBlocksAvx512(const Byte* p, const Byte* end, char*& out);
// 64 bytes a step as two halves of 32 with AVX2 (byte compares and shuffles).
const Byte* CheckBlocksAvx2(const Byte* p, const Byte* end);
const Byte* ConvertBlocksAvx2(const Byte* p, const Byte* end, char*& out);

// The block loops `loop` stands for on this processor: nulls for kByte, and
// for a loop whose instructions the processor lacks; for kAuto the fastest
// it has.
BlockLoops Utf8BlockLoopsFor(SimdChoice loop);

}  // namespace sobesednik::utf8
