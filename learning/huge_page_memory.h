// HugePageMemory: memory for learn's large blocks, mapped from the system in
// whole 2 MiB pages and advised to the kernel as huge-page memory.
//
// A program that learns from a large text touches tens of megabytes for the
// first time, and on a virtual machine every 4 KiB page touched first costs a
// fault; in 2 MiB pages a block costs one fault. Only the blocks that learning
// asks for here are advised so; the process's allocator and its settings are
// left alone. Where the kernel gives no huge pages the blocks are ordinary
// memory.
#pragma once

#include <cstddef>
#include <memory_resource>

namespace sobesednik {

// The size of a huge page, and the least a block from HugePageMemory takes.
inline constexpr size_t kHugePage = size_t{2} << 20;

// A memory resource whose every allocation is a mapping of its own, aligned
// to and rounded up to kHugePage, advised as huge-page memory. Meant for
// large, long-lived blocks (an arena's), not for small allocations. An
// allocation that cannot be had throws std::bad_alloc. It holds no state:
// every caller shares the one resource.
std::pmr::memory_resource& HugePageMemory();

}  // namespace sobesednik
