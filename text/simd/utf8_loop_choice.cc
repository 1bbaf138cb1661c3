// Picking the UTF-8 block loops for the processor it runs on (simd_choice.cc
// asks the processor what it has).
#include "text/simd/utf8_block_loops.h"

namespace sobesednik::utf8 {

BlockLoops Utf8BlockLoopsFor(SimdChoice loop) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (loop == SimdChoice::kAuto) {
    // Asked for every text, however short: the answer is kept.
    static const BlockLoops fastest = Utf8BlockLoopsFor(FastestSimdChoice());
    return fastest;
  }
  if (!ProcessorRuns(loop)) return {};
  switch (loop) {
    case SimdChoice::kAvx512:
      return {CheckBlocksAvx512, ConvertBlocksAvx512};
    case SimdChoice::kAvx2:
      return {CheckBlocksAvx2, ConvertBlocksAvx2};
    case SimdChoice::kAuto:
    case SimdChoice::kByte:
      return {};
  }
#else
  (void)loop;
#endif
  return {};
}

}  // namespace sobesednik::utf8
