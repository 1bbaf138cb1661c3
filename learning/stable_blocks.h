// StableBlocks: a list of plain records kept in blocks that never move, so
// that one thread reads the records it was handed while another appends.
//
// How many records the list may hold is set before any is handed to another
// thread; the room for a block is taken when its first record comes, and is
// not written before. A reader learns of new records through the appender's
// own publication (a release store, a lock), never through the list.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace sobesednik {

template <typename Record, size_t kBlock = 4096>
class StableBlocks {
  static_assert(std::is_trivially_default_constructible_v<Record>,
                "a block's room is left unwritten until its records come");

 public:
  // Allows `count` records in all. Only while no other thread reads the
  // list; cannot fail short of running out of memory (std::bad_alloc).
  void Reserve(size_t count) {
    if (count <= capacity_) return;
    auto directory = std::make_unique<std::unique_ptr<Record[]>[]>((count + kBlock - 1) / kBlock);
    for (size_t b = 0; b * kBlock < size_; ++b) directory[b] = std::move(blocks_[b]);
    blocks_ = std::move(directory);
    capacity_ = count;
  }

  // The appender's side: how many records there are, whether there is room
  // for another, and the room of the next one, which the caller fills. Only
  // while full() is false; cannot fail short of running out of memory.
  size_t size() const { return size_; }
  bool full() const { return size_ >= capacity_; }
  size_t room() const { return capacity_ - size_; }
  Record& Append() {
    std::unique_ptr<Record[]>& block = blocks_[size_ / kBlock];
    if (size_ % kBlock == 0) block.reset(new Record[kBlock]);
    return block[size_++ % kBlock];
  }

  // Record `n`, which must have been appended and handed over.
  const Record& operator[](size_t n) const { return blocks_[n / kBlock][n % kBlock]; }

 private:
  std::unique_ptr<std::unique_ptr<Record[]>[]> blocks_;  // as many as the records allowed need
  size_t capacity_ = 0;
  size_t size_ = 0;
};

}  // namespace sobesednik
