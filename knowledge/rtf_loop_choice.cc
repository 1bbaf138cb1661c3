// Picking the RTF decoder's block loop for the processor it runs on: the
// one place that asks the processor what it has.
#include "knowledge/rtf_block_loops.h"

namespace sobesednik {
namespace {

// Asks the processor through __builtin_cpu_supports. The AVX-512 loop needs all of F, BW, VBMI,
// VBMI2, BMI, BMI2 and popcnt, and the AVX2 loop needs AVX2 and popcnt; kAuto and kByte need
// nothing.
bool ProcessorHas(RtfLoop loop) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  switch (loop) {
    case RtfLoop::kAvx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
             __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
             __builtin_cpu_supports("popcnt");
    case RtfLoop::kAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    case RtfLoop::kAuto:
    case RtfLoop::kByte:
      return true;
  }
  // Reached only for a value outside the named enumerators.
  return false;
#else
  // Without these builtins, only the portable choices count as present.
  return loop == RtfLoop::kAuto || loop == RtfLoop::kByte;
#endif
}

}  // namespace

// The two probes run once, on the first call, and the results are kept in function-local statics.
bool RtfLoopRuns(RtfLoop loop) {
  // The answers never change while the program runs.
  static const bool avx512 = ProcessorHas(RtfLoop::kAvx512);
  static const bool avx2 = ProcessorHas(RtfLoop::kAvx2);
  switch (loop) {
    case RtfLoop::kAvx512:
      return avx512;
    case RtfLoop::kAvx2:
      return avx2;
    case RtfLoop::kAuto:
    case RtfLoop::kByte:
      return true;
  }
  return false;
}

const char* RtfLoopName(RtfLoop loop) {
  switch (loop) {
    case RtfLoop::kAuto:
      return "auto";
    case RtfLoop::kByte:
      return "byte";
    case RtfLoop::kAvx2:
      return "avx2";
    case RtfLoop::kAvx512:
      return "avx512";
  }
  return "?";
}

namespace rtf {

BlockLoop BlockLoopFor(RtfLoop loop) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (loop == RtfLoop::kAuto) {
    // kAuto takes the widest loop the processor runs: a processor with AVX2 but no VBMI2 gets
    // kAvx2 and so CopyBlocksAvx2.
    loop = RtfLoopRuns(RtfLoop::kAvx512) ? RtfLoop::kAvx512
           : RtfLoopRuns(RtfLoop::kAvx2) ? RtfLoop::kAvx2
                                         : RtfLoop::kByte;
  }
  // nullptr stands both for the byte loop and for a requested loop this processor cannot run.
  if (!RtfLoopRuns(loop)) return nullptr;
  switch (loop) {
    case RtfLoop::kAvx512:
      return CopyBlocksAvx512;
    case RtfLoop::kAvx2:
      return CopyBlocksAvx2;
    case RtfLoop::kAuto:
    case RtfLoop::kByte:
      return nullptr;
  }
#else
  (void)loop;
#endif
  return nullptr;
}

}  // namespace rtf
}  // namespace sobesednik
