// FileBytes: a byte buffer that grows without writing anything into the space
// it gains, for whole files read from disk and documents encoded for saving.
//
// A std::string sets every byte it grows by to zero, which for a file of tens
// of megabytes read again and again costs as much as a good part of the read
// itself; here the caller fills the space it asked for. The memory is kept
// between uses, so a large file read repeatedly takes no fresh pages.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace sobesednik {

class FileBytes {
 public:
  FileBytes() = default;
  explicit FileBytes(std::string_view bytes) { Assign(bytes); }
  // A buffer moved from is empty, its memory gone with its bytes.
  FileBytes(FileBytes&& other) noexcept
      : data_(std::move(other.data_)), size_(other.size_), capacity_(other.capacity_) {
    other.size_ = other.capacity_ = 0;
  }
  FileBytes& operator=(FileBytes&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.size_ = other.capacity_ = 0;
    return *this;
  }

  // Sets the size to `size` and returns the bytes. Those up to the old size
  // keep their values; those after it have none until the caller writes
  // them. Cannot fail short of running out of memory (std::bad_alloc).
  char* Resize(size_t size) {
    // A file saved again and again grows by a few bytes each time, and its
    // encoding is sized a little above what it needs: space for a quarter
    // more keeps either from taking fresh memory (each page of which costs a
    // fault) at every use. Space that is never written takes no pages.
    if (size > capacity_) Reallocate(std::max(size + size / 4, capacity_ + capacity_ / 4));
    size_ = size;
    return data_.get();
  }

  // Adds `bytes` at the end, growing the buffer by half again at least, so a
  // file read in small pieces is not copied over and over.
  void Append(std::string_view bytes) {
    const size_t old = size_;
    if (old + bytes.size() > capacity_) Reallocate(std::max(old + bytes.size(), capacity_ * 3 / 2));
    size_ = old + bytes.size();
    if (!bytes.empty()) std::memcpy(data_.get() + old, bytes.data(), bytes.size());
  }

  void Assign(std::string_view bytes) {
    size_ = 0;
    Append(bytes);
  }

  void Clear() { size_ = 0; }

  // Gives the space beyond the size back to the allocator, so that memory
  // already touched serves the allocations that come next. The bytes may
  // move: pointers into them taken before are no longer valid. Cannot fail:
  // where the space cannot be given back it stays.
  void ShrinkToFit() {
    if (size_ == 0 || size_ == capacity_) return;
    void* shrunk = std::realloc(data_.get(), size_);
    if (shrunk == nullptr) return;  // the block is as it was
    (void)data_.release();          // realloc has taken it
    data_.reset(static_cast<char*>(shrunk));
    capacity_ = size_;
  }

  char* data() { return data_.get(); }
  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {data_.get(), size_}; }
  operator std::string_view() const { return view(); }  // NOLINT: a buffer is its bytes

 private:
  void Reallocate(size_t capacity) {
    // malloc leaves the bytes uninitialised, unlike std::string or
    // std::vector<char>.
    std::unique_ptr<char, Free> bigger(static_cast<char*>(std::malloc(capacity)));
    if (bigger == nullptr) throw std::bad_alloc();
    if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
  }

  struct Free {
    void operator()(char* bytes) const { std::free(bytes); }
  };

  std::unique_ptr<char, Free> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace sobesednik
