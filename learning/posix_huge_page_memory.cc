// HugePageMemory on POSIX: mapping, aligning and advising the blocks.
#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "learning/huge_page_memory.h"

namespace sobesednik {
namespace {

size_t RoundedUp(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

class HugePageResource final : public std::pmr::memory_resource {
 private:
  void* do_allocate(size_t bytes, size_t alignment) override {
    if (alignment > kHugePage) throw std::bad_alloc();
    const size_t size = RoundedUp(bytes == 0 ? 1 : bytes);
    // One huge page more than needed, so that an aligned block lies within;
    // the rest is given back.
    const size_t mapped = size + kHugePage;
    void* const map =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(map);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) ::munmap(map, aligned - start);
    const uintptr_t end = start + mapped;
    if (end > aligned + size)
      ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    void* const block = reinterpret_cast<void*>(aligned);
    // Advice the kernel may refuse (huge pages switched off): the block is
    // ordinary memory then.
    (void)::madvise(block, size, MADV_HUGEPAGE);
    return block;
  }

  void do_deallocate(void* block, size_t bytes, size_t) override {
    ::munmap(block, RoundedUp(bytes == 0 ? 1 : bytes));
  }

  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
};

}  // namespace

std::pmr::memory_resource& HugePageMemory() {
  static HugePageResource resource;
  return resource;
}

}  // namespace sobesednik
