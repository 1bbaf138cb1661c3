// Asking the processor which codec loops it can run: the one place that does.
#include "text/simd_choice.h"

namespace sobesednik {
namespace {

// Asks the processor directly through GCC's and Clang's __builtin_cpu_supports; elsewhere only
// kAuto and kByte count as runnable.
bool ProcessorHas(SimdChoice loop) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  switch (loop) {
    case SimdChoice::kAvx512:
      // The AVX-512 loops use byte permutes (VBMI), compress (VBMI2), tzcnt (BMI), mulx and bzhi
      // (BMI2) and popcnt, so each must be present.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
             __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
             __builtin_cpu_supports("popcnt");
    case SimdChoice::kAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    case SimdChoice::kAuto:
    case SimdChoice::kByte:
      return true;
  }
  return false;
#else
  return loop == SimdChoice::kAuto || loop == SimdChoice::kByte;
#endif
}

}  // namespace

// The function-local statics run each probe once, on the first call, with thread-safe
// initialisation.
bool ProcessorRuns(SimdChoice loop) {
  // The answers never change while the program runs.
  static const bool avx512 = ProcessorHas(SimdChoice::kAvx512);
  static const bool avx2 = ProcessorHas(SimdChoice::kAvx2);
  switch (loop) {
    case SimdChoice::kAvx512:
      return avx512;
    case SimdChoice::kAvx2:
      return avx2;
    case SimdChoice::kAuto:
    case SimdChoice::kByte:
      return true;
  }
  return false;
}

SimdChoice FastestSimdChoice() {
  // AVX-512 is preferred over AVX2: a processor with AVX2 but without VBMI2 gets kAvx2, and one
  // with neither gets kByte.
  return ProcessorRuns(SimdChoice::kAvx512) ? SimdChoice::kAvx512
         : ProcessorRuns(SimdChoice::kAvx2) ? SimdChoice::kAvx2
                                            : SimdChoice::kByte;
}

const char* SimdChoiceName(SimdChoice loop) {
  switch (loop) {
    case SimdChoice::kAuto:
      return "auto";
    case SimdChoice::kByte:
      return "byte";
    case SimdChoice::kAvx2:
      return "avx2";
    case SimdChoice::kAvx512:
      return "avx512";
  }
  // Reached only for a value outside the four enumerators, such as one cast from an out-of-range
  // integer.
  return "?";
}

}  // namespace sobesednik
