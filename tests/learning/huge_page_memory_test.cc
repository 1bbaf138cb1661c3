// HugePageMemory: blocks aligned to huge pages, usable to their last byte, and
// an arena on them that keeps every line it was given.
#include "learning/huge_page_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "learning/arena_lines.h"

namespace sobesednik {
namespace {

TEST(HugePageMemoryTest, BlocksAreAlignedAndUsableWhole) {
  std::pmr::memory_resource& memory = HugePageMemory();
  for (const size_t bytes : {size_t{1}, kHugePage - 1, kHugePage, kHugePage + 1, 3 * kHugePage}) {
    auto* block = static_cast<unsigned char*>(memory.allocate(bytes, 64));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePage, 0u) << bytes;
    // Fresh from the system: zero, and every byte of it can be written.
    EXPECT_EQ(block[0], 0) << bytes;
    EXPECT_EQ(block[bytes - 1], 0) << bytes;
    std::memset(block, 0x5A, bytes);
    EXPECT_EQ(block[bytes - 1], 0x5A) << bytes;
    memory.deallocate(block, bytes, 64);
  }
  EXPECT_TRUE(memory.is_equal(HugePageMemory()));
}

TEST(HugePageMemoryTest, AnArenaOnItKeepsEveryLineThroughManyBlocks) {
  ArenaLines lines;
  // Far more than the first block holds.
  for (int i = 0; i < 200000; ++i) {
    lines.lines.push_back(lines.Make("строка номер " + std::to_string(i) + std::string(20, 'x')));
  }
  for (int i = 0; i < 200000; i += 997) {
    EXPECT_EQ(std::string_view(lines.lines[static_cast<size_t>(i)]),
              "строка номер " + std::to_string(i) + std::string(20, 'x'));
  }
}

}  // namespace
}  // namespace sobesednik
