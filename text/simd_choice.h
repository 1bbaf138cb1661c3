// The loops the text codecs can take the bulk of a text with, and the one
// place that asks the processor which of them it can run.
//
// The RTF decoder and the UTF-8 check and conversion each have a loop that
// goes one byte at a time, on every processor, and block loops that go 32 or
// 64 bytes a step with the vector instructions of x86-64. Every loop gives
// the same result; the choice is made once at run time.
#pragma once

namespace sobesednik {

// kAuto, the fastest this processor has; kByte, one byte at a time, on every
// processor; kAvx2 and kAvx512 (VBMI2), many bytes at a time.
enum class SimdChoice { kAuto, kByte, kAvx2, kAvx512 };

// Whether this processor can run `loop` (kAuto and kByte always can).
bool ProcessorRuns(SimdChoice loop);

// The fastest loop this processor runs: kAvx512, kAvx2 or kByte.
SimdChoice FastestSimdChoice();

// "auto", "byte", "avx2" or "avx512".
const char* SimdChoiceName(SimdChoice loop);

}  // namespace sobesednik
