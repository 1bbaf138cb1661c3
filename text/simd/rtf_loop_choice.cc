// Picking the RTF decoder's block loop for the processor it runs on: the one
// place that asks the processor what it has.
#include "text/simd/rtf_block_loops.h"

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

bool RtfLoopRuns(RtfLoop loop) {
  // The answer never changes while the program runs.
  static const bool avx2 = ProcessorHasAvx2();
  return loop != RtfLoop::kAvx2 || avx2;
}

const char* RtfLoopName(RtfLoop loop) {
  switch (loop) {
    case RtfLoop::kAuto:
      return "auto";
    case RtfLoop::kByte:
      return "byte";
    case RtfLoop::kAvx2:
      return "avx2";
  }
  return "?";
}

namespace rtf {

BlockLoop BlockLoopFor(RtfLoop loop) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (loop == RtfLoop::kByte || !RtfLoopRuns(RtfLoop::kAvx2)) return nullptr;
  return CopyBlocksAvx2;
#else
  (void)loop;
  return nullptr;
#endif
}

}  // namespace rtf
}  // namespace sobesednik
