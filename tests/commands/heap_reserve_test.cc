// Reserving the heap for learning: the memory taken afterwards lies in huge
// pages where the kernel offers them, stays with the process when freed, and
// is memory like any other.
#include "commands/heap_reserve.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace sobesednik {
namespace {

// A line of /proc/self/smaps_rollup, in kB; -1 when it cannot be read.
long Rollup(const std::string& field) {
  std::ifstream in("/proc/self/smaps_rollup");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

bool HugePagesOffered() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(in, modes);
  return modes.find("[always]") != std::string::npos ||
         modes.find("[madvise]") != std::string::npos;
}

bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
  return true;
#endif
#endif
  return false;
}

TEST(HeapReserveTest, MemoryTakenAfterwardsLiesInHugePagesAndStays) {
  if (Sanitized() || !HugePagesOffered() || Rollup("AnonHugePages") < 0) {
    GTEST_SKIP() << "no huge pages to be had here";
  }
  constexpr size_t kReserved = 64 << 20;
  const long huge_before = Rollup("AnonHugePages");
  ReserveHeap(kReserved);
  ReserveHeap(4 << 20);  // smaller: changes nothing of the first

  // Blocks of the sizes learning takes: many lines, one large text.
  std::vector<char*> blocks;
  for (int i = 0; i < 40000; ++i) blocks.push_back(static_cast<char*>(std::malloc(300)));
  blocks.push_back(static_cast<char*>(std::malloc(8 << 20)));
  for (size_t i = 0; i < blocks.size(); ++i) {
    ASSERT_NE(blocks[i], nullptr);
    std::memset(blocks[i], static_cast<int>(i), i + 1 == blocks.size() ? 8 << 20 : 300);
  }
  EXPECT_GE(Rollup("AnonHugePages") - huge_before, 8 << 10) << "kB in huge pages";
  EXPECT_EQ(blocks[12345][299], static_cast<char>(12345));

  // Freed, the memory stays with the process for the next use.
  const void* end = ::sbrk(0);
  for (char* block : blocks) std::free(block);
  EXPECT_EQ(::sbrk(0), end);
}

TEST(HeapReserveTest, ZeroAndHugeRequestsChangeNothingHarmful) {
  ReserveHeap(0);
  ReserveHeap(SIZE_MAX);
  void* block = std::malloc(1 << 20);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, 1 << 20);
  std::free(block);
}

}  // namespace
}  // namespace sobesednik
