// The block loops of the RTF decoder, and the one place that picks among them.
//
// A block loop takes what fills most of a knowledge file many bytes at a
// time: plain characters, "\'hh" escapes, "\par" (with a delimiting space)
// and line breaks of the source, in body text. It stops before the first
// byte it cannot take (a brace, a backslash that starts neither token), or
// where fewer than kBlockReach bytes of input or kBlockStore bytes of output
// space are left, and leaves the rest to the byte loop (rtf_byte_loop.h).
// Each loop lives in a file of its own, compiled for its instruction set, and
// runs only where BlockLoopFor has found that the processor has it.
#pragma once

#include <cstddef>

#include "text/rtf_reader.h"

namespace sobesednik::rtf {

using Byte = unsigned char;

// Copies from `p` into `out` (advanced past what it wrote) and returns where
// it stopped in the input. Writes up to kBlockStore bytes past `out` at every
// step, never past `out_end`; reads up to kBlockReach bytes past `p`, never
// past `end`.
using BlockLoop = const Byte* (*)(const Byte* p, const Byte* end, char*& out, const char* out_end);

inline constexpr std::ptrdiff_t kBlockStore = 64;
// A block and its lookahead: the AVX2 loop classifies the next block's first
// half ahead.
inline constexpr std::ptrdiff_t kBlockReach = 64 + 32;

// 64 bytes a step with AVX-512 VBMI2 (byte permutes and compress).
const Byte* CopyBlocksAvx512(const Byte* p, const Byte* end, char*& out, const char* out_end);
// 64 bytes a step with AVX2 (byte compares and shuffles).
const Byte* CopyBlocksAvx2(const Byte* p, const Byte* end, char*& out, const char* out_end);

// The block loop `loop` stands for on this processor: null for kByte, and
// for a loop whose instructions the processor lacks; for kAuto the fastest
// one it has.
BlockLoop BlockLoopFor(SimdChoice loop);

}  // namespace sobesednik::rtf
