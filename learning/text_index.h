// TextIndex: finds a number by the text it stands for, for the lines and keys
// `learn` looks up once or more for every phrase it learns.
//
// The texts live elsewhere (the lines of a file in memory); the index keeps
// only each number beside 32 bits of its text's hash, in one flat table with
// open addressing, so that a lookup mostly costs one cache line and a
// comparison of the text it finds. The table is at most half full and
// doubles as it fills.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace sobesednik {

// A hash of a text, mixed well in all its bits, from a start chosen afresh
// for each run of the program (equal texts hash alike within a run). Never
// fails.
uint32_t TextHash(std::string_view text);

class TextIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Finds the number whose text (as `text_of(number)` gives it) equals
  // `text`, whose hash is `hash`; kNone when there is none. Where several
  // numbers stand for equal texts, one of them.
  template <typename TextOf>
  uint32_t Find(std::string_view text, uint32_t hash, const TextOf& text_of) const {
    if (slots_ == nullptr) return kNone;
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const uint64_t slot = slots_[at];
      if (slot == kEmpty) return kNone;
      const auto number = static_cast<uint32_t>(slot) - 1;
      if (static_cast<uint32_t>(slot >> 32) == hash && text_of(number) == text) return number;
    }
  }

  // Asks the processor to bring the slot a text of hash `hash` starts its
  // search at into the cache, ahead of a Find. Changes nothing.
  void Prefetch(uint32_t hash) const {
    if (slots_ != nullptr) __builtin_prefetch(&slots_[hash & mask_]);
  }

  // Adds `number` (below kNone) for a text whose hash is `hash`. Cannot fail
  // short of running out of memory.
  void Insert(uint32_t hash, uint32_t number);

  // Forgets every number; keeps the table's memory.
  void Clear();

  // Makes space for `count` numbers, so that inserting them takes no regrowth.
  // Space never used takes no memory: the table comes zeroed from the system.
  void Reserve(size_t count);

 private:
  // A slot holds the hash in its high half and the number plus one in its
  // low half; kEmpty, all zero, marks a free one.
  static constexpr uint64_t kEmpty = 0;

  // Gives a table of `slots` slots back where Grow took it from.
  struct Free {
    size_t slots;
    void operator()(uint64_t* table) const;
  };

  void Grow(size_t slots);

  std::unique_ptr<uint64_t[], Free> slots_{nullptr, Free{0}};
  size_t size_ = 0;
  size_t mask_ = 0;
  size_t count_ = 0;
};

}  // namespace sobesednik
