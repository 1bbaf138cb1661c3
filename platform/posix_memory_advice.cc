// Huge-page advice on Linux: madvise(MADV_HUGEPAGE) on the aligned middle of
// a block.
#include <sys/mman.h>

#include <cstdint>

#include "platform/memory_advice.h"

namespace sobesednik {

void AdviseHugePages(char* data, size_t size) {
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  if (size < 4 * kHuge) return;
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t last = (start + size) & ~(kHuge - 1);
  if (last > first) {
    static_cast<void>(::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
  }
}

}  // namespace sobesednik
