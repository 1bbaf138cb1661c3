// Picking the RTF decoder's block loop for the processor it runs on
// (simd_choice.cc asks the processor what it has).
#include "text/simd/rtf_block_loops.h"

namespace sobesednik::rtf {

BlockLoop BlockLoopFor(SimdChoice loop) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (loop == SimdChoice::kAuto) loop = FastestSimdChoice();
  if (!ProcessorRuns(loop)) return nullptr;
  switch (loop) {
    case SimdChoice::kAvx512:
      return CopyBlocksAvx512;
    case SimdChoice::kAvx2:
      return CopyBlocksAvx2;
    case SimdChoice::kAuto:
    case SimdChoice::kByte:
      return nullptr;
  }
#else
  (void)loop;
#endif
  return nullptr;
}

}  // namespace sobesednik::rtf
