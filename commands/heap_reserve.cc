// ReserveHeap: the C library's heap settings and the kernel's huge-page
// advice (glibc on Linux; elsewhere nothing).
#include "commands/heap_reserve.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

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
#include <unistd.h>
#define SOBESEDNIK_HEAP_RESERVE 1
#endif

namespace sobesednik {

#ifdef SOBESEDNIK_HEAP_RESERVE
namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
// The largest block glibc lets come from the heap rather than a mapping of
// its own.
constexpr int kLargestHeapBlock = 32 << 20;

uintptr_t HeapEnd() { return reinterpret_cast<uintptr_t>(::sbrk(0)); }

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
  if (::mallopt(M_TOP_PAD, static_cast<int>(pad)) == 0 ||
      ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * pad)) == 0 ||
      ::mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 0) {
    return;
  }
  // Take blocks until the heap grows (the free room at its top may hold a
  // few), then give them back: the growth stays, as a free top. A heap with
  // room for many already has what it needs.
  const uintptr_t before = HeapEnd();
  std::vector<void*> blocks;
  while (HeapEnd() == before && blocks.size() < 8) {
    void* block = std::malloc(kHugePage / 2);
    if (block == nullptr) break;
    blocks.push_back(block);
  }
  for (void* block : blocks) std::free(block);
  const uintptr_t after = HeapEnd();
  if (after <= before) return;  // a heap that is not the program break: leave it be
  const uintptr_t start = (before + kHugePage - 1) & ~(kHugePage - 1);
  if (after > start) ::madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
}

#else

void ReserveHeap(size_t) {}

#endif

}  // namespace sobesednik
