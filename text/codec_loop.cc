// Asking the processor which codec loops it can run: the one place that does.
#include "text/codec_loop.h"

namespace sobesednik {
namespace {

// Queries the processor directly with __builtin_cpu_supports on x86-64 under GCC or Clang; on
// other targets or compilers only kAuto and kByte count as runnable.
bool ProcessorHas(CodecLoop loop) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  switch (loop) {
    case CodecLoop::kAvx512:
      // Every one of the seven features must be present: a processor with avx512f and avx512bw but
      // without avx512vbmi2 gets false.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
             __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
             __builtin_cpu_supports("popcnt");
    case CodecLoop::kAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    case CodecLoop::kAuto:
    case CodecLoop::kByte:
      return true;
  }
  return false;
#else
  return loop == CodecLoop::kAuto || loop == CodecLoop::kByte;
#endif
}

}  // namespace

// The two processor answers sit in function-local statics, so the processor is queried only on the
// first call.
bool CodecLoopRuns(CodecLoop loop) {
  // The answers never change while the program runs.
  static const bool avx512 = ProcessorHas(CodecLoop::kAvx512);
  static const bool avx2 = ProcessorHas(CodecLoop::kAvx2);
  switch (loop) {
    case CodecLoop::kAvx512:
      return avx512;
    case CodecLoop::kAvx2:
      return avx2;
    case CodecLoop::kAuto:
    case CodecLoop::kByte:
      return true;
  }
  return false;
}

// Tries AVX-512, then AVX2, then falls back to kByte, and never returns kAuto: a processor with
// AVX2 but no avx512vbmi gets kAvx2.
CodecLoop FastestCodecLoop() {
  return CodecLoopRuns(CodecLoop::kAvx512) ? CodecLoop::kAvx512
         : CodecLoopRuns(CodecLoop::kAvx2) ? CodecLoop::kAvx2
                                           : CodecLoop::kByte;
}

const char* CodecLoopName(CodecLoop loop) {
  switch (loop) {
    case CodecLoop::kAuto:
      return "auto";
    case CodecLoop::kByte:
      return "byte";
    case CodecLoop::kAvx2:
      return "avx2";
    case CodecLoop::kAvx512:
      return "avx512";
  }
  // Reached only for a value that none of the four cases names.
  return "?";
}

}  // namespace sobesednik
