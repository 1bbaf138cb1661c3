// Asking the processor which loops of the RTF decoder it can run: the one
// place that does.
#include "text/simd_choice.h"

namespace sobesednik {
namespace {

bool ProcessorHasAvx2() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

}  // namespace

bool ProcessorRuns(SimdChoice loop) {
  // The answer never changes while the program runs.
  static const bool avx2 = ProcessorHasAvx2();
  return loop != SimdChoice::kAvx2 || avx2;
}

const char* SimdChoiceName(SimdChoice loop) {
  switch (loop) {
    case SimdChoice::kAuto:
      return "auto";
    case SimdChoice::kByte:
      return "byte";
    case SimdChoice::kAvx2:
      return "avx2";
  }
  return "?";
}

}  // namespace sobesednik
