// Picking the UTF-8 block loops for the processor it runs on (codec_loop.cc
// asks the processor what it has).
#include "text/simd/utf8_block_loops.h"

namespace sobesednik::utf8 {

BlockLoops Utf8BlockLoopsFor(CodecLoop loop) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (loop == CodecLoop::kAuto) {
    // Asked for every text, however short: the answer is kept.
    static const BlockLoops fastest = Utf8BlockLoopsFor(FastestCodecLoop());
    return fastest;
  }
  if (!CodecLoopRuns(loop)) return {};
  switch (loop) {
    case CodecLoop::kAvx512:
      return {CheckBlocksAvx512, ConvertBlocksAvx512};
    case CodecLoop::kAvx2:
      return {CheckBlocksAvx2, ConvertBlocksAvx2};
    case CodecLoop::kAuto:
    case CodecLoop::kByte:
      return {};
  }
#else
  (void)loop;
#endif
  return {};
}

}  // namespace sobesednik::utf8
