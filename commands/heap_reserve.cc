// ReserveHeap: the C library's heap settings and the kernel's huge-page
// advice (glibc on Linux; elsewhere nothing).
#include "commands/heap_reserve.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define SOBESEDNIK_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SOBESEDNIK_SANITIZED 1
#endif

// A sanitizer's allocator keeps its own heap, out of glibc's reach.
#if defined(__GLIBC__) && defined(__linux__) && !defined(SOBESEDNIK_SANITIZED)
#include <malloc.h>
#include <sys/mman.h>
#define SOBESEDNIK_HEAP_RESERVE 1
#endif

namespace sobesednik {

#ifdef SOBESEDNIK_HEAP_RESERVE
namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
// The largest block glibc lets come from the heap rather than a mapping of
// its own.
constexpr int kLargestHeapBlock = 32 << 20;

}  // namespace

void ReserveHeap(size_t bytes) {
  // The allocator's settings belong to the whole process, and so does the
  // largest growth asked for so far: a smaller one must not lower it.
  static size_t largest_pad = 0;
  const size_t pad = std::max(largest_pad, (bytes + kHugePage - 1) & ~(kHugePage - 1));
  if (pad == 0 || pad > INT32_MAX / 2) return;
  largest_pad = pad;
  // The heap grows by `pad` beyond any request and gives nothing back, and
  // blocks up to 32 MiB (a text read whole, a file's lines) come from it.
  // One arena for every thread, so that what a helper thread allocates
  // comes from this heap too, not from a fresh one of its own.
  if (::mallopt(M_ARENA_MAX, 1) == 0 || ::mallopt(M_TOP_PAD, static_cast<int>(pad)) == 0 ||
      ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * pad)) == 0 ||
      ::mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 0) {
    return;
  }
  // A block larger than all the heap's free memory must come from its top,
  // which grows for it by the block and the pad; given back, the block joins
  // the top again, which then begins where the block began.
  const size_t free_now = ::mallinfo2().fordblks;
  if (free_now > static_cast<size_t>(kLargestHeapBlock) - kHugePage) return;  // room enough
  void* block = std::malloc(free_now + kHugePage);
  if (block == nullptr) return;
  const auto top_start = reinterpret_cast<uintptr_t>(block);
  std::free(block);
  const size_t top = ::mallinfo2().keepcost;
  const uintptr_t start = (top_start + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (top_start + top) & ~(kHugePage - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

#else

void ReserveHeap(size_t) {}

#endif

}  // namespace sobesednik
