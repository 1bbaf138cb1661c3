// The loops the RTF decoder can take the bulk of a document with, and the one
// place that asks the processor which of them it can run.
//
// The decoder has a loop that goes one byte at a time, on every processor,
// and a block loop that goes 64 bytes a step with the AVX2 instructions of
// x86-64 (simd/rtf_avx2_loop.cc). Both give the same text; the processor is
// asked once.
#pragma once

namespace sobesednik {

// kAuto, the fastest this processor has; kByte, one byte at a time, on every
// processor; kAvx2, 64 bytes at a time.
enum class SimdChoice { kAuto, kByte, kAvx2 };

// Whether this processor can run `loop` (kAuto and kByte always can).
bool ProcessorRuns(SimdChoice loop);

// "auto", "byte" or "avx2".
const char* SimdChoiceName(SimdChoice loop);

}  // namespace sobesednik
