// Picking the RTF decoder's block loop for the processor it runs on
// (codec_loop.cc asks the processor what it has).
#include "text/simd/rtf_block_loops.h"

namespace sobesednik::rtf {

BlockLoop BlockLoopFor(RtfLoop loop) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (loop == RtfLoop::kAuto) loop = FastestCodecLoop();
  if (!CodecLoopRuns(loop)) return nullptr;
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

}  // namespace sobesednik::rtf
