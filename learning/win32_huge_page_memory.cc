// HugePageMemory on Windows: blocks reserved a huge page larger than asked,
// committed from the first huge-page boundary within. Windows gives large
// pages only to a process holding the lock-memory privilege, so the blocks
// are ordinary pages with the same alignment and rounding.
#include <windows.h>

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
    void* const reserved = ::VirtualAlloc(nullptr, size + kHugePage, MEM_RESERVE, PAGE_NOACCESS);
    if (reserved == nullptr) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(reserved);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    void* const block =
        ::VirtualAlloc(reinterpret_cast<void*>(aligned), size, MEM_COMMIT, PAGE_READWRITE);
    if (block == nullptr) {
      ::VirtualFree(reserved, 0, MEM_RELEASE);
      throw std::bad_alloc();
    }
    return block;
  }

  void do_deallocate(void* block, size_t, size_t) override {
    // The whole reservation goes, from where it began.
    MEMORY_BASIC_INFORMATION info;
    if (::VirtualQuery(block, &info, sizeof info) != 0) {
      ::VirtualFree(info.AllocationBase, 0, MEM_RELEASE);
    }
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
