// Picking the RTF decoder's block loop for the processor it runs on
// (simd_choice.cc asks the processor what it has).
#include "text/simd/rtf_block_loops.h"

namespace sobesednik::rtf {

BlockLoop BlockLoopFor(SimdChoice loop) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (loop == SimdChoice::kByte || !ProcessorRuns(SimdChoice::kAvx2)) return nullptr;
  return CopyBlocksAvx2;
#else
  (void)loop;
  return nullptr;
#endif
}

}  // namespace sobesednik::rtf
