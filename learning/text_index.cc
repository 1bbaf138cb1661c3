// TextIndex: the hash, insertion and growth of the flat table.
#include "learning/text_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/system_random.h"

namespace sobesednik {
namespace {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

// Mixes all 64 bits into each other (the finaliser of a well-known 64-bit
// hash construction), so that the low bits that pick a slot depend on every
// byte.
uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  x ^= x >> 33;
  return x;
}

// Where every hash of this run starts: chosen afresh for each run, so that
// no text can be made in advance whose lines all fall on one slot and turn
// each lookup into a walk.
uint64_t Seed() {
  static const uint64_t seed = [] {
    uint64_t random = 0;
    if (!SystemRandomBytes(&random, sizeof random)) {
      // No entropy to be had yet: where the program was loaded will do.
      random = reinterpret_cast<uintptr_t>(&random) ^ reinterpret_cast<uintptr_t>(&Mix);
    }
    return Mix(random);
  }();
  return seed;
}

// One word more into the hash: the multiplication carries every bit upwards,
// the rotation brings the upper bits back down.
uint64_t Step(uint64_t h, uint64_t word) { return std::rotl((h ^ word) * kMultiplier, 27); }

}  // namespace

uint32_t TextHash(std::string_view text) {
  const char* p = text.data();
  size_t left = text.size();
  uint64_t h = Seed() ^ text.size();
  // Eight bytes a step, the last zero to seven after them as one more word.
  for (; left >= 8; p += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    h = Step(h, word);
  }
  if (left > 0) {
    uint64_t word = 0;
    if (std::endian::native == std::endian::little && text.size() >= 8) {
      // The eight bytes that end the text, already hashed but for the last
      // `left`, which the shift keeps as the low bytes: the word a copy of
      // those alone would give, without a call to copy them.
      std::memcpy(&word, p + left - 8, sizeof word);
      word >>= 8 * (8 - left);
    } else {
      std::memcpy(&word, p, left);
    }
    h = Step(h, word);
  }
  return static_cast<uint32_t>(Mix(h));
}

void TextIndex::Insert(uint32_t hash, uint32_t number) {
  if (2 * (count_ + 1) > size_) Grow(size_ == 0 ? 64 : 2 * size_);
  size_t at = hash & mask_;
  while (slots_[at] != kEmpty) at = (at + 1) & mask_;
  slots_[at] = (uint64_t{hash} << 32) | (uint64_t{number} + 1);
  ++count_;
}

void TextIndex::Clear() {
  if (count_ > 0) std::fill(slots_.get(), slots_.get() + size_, kEmpty);
  count_ = 0;
}

void TextIndex::Reserve(size_t count) {
  size_t slots = size_ == 0 ? 64 : size_;
  while (slots < 2 * count) slots *= 2;
  if (slots > size_) Grow(slots);
}

void TextIndex::Grow(size_t slots) {
  // Memory fresh from the system reads as zero without being written: a
  // large table costs only the pages it uses.
  void* const table = std::calloc(slots, sizeof(uint64_t));
  if (table == nullptr) throw std::bad_alloc();
  std::unique_ptr<uint64_t[], Free> grown(static_cast<uint64_t*>(table));
  std::swap(grown, slots_);
  const size_t old_size = size_;
  size_ = slots;
  mask_ = slots - 1;
  for (size_t i = 0; i < old_size; ++i) {
    const uint64_t slot = grown[i];
    if (slot == kEmpty) continue;
    size_t at = static_cast<uint32_t>(slot >> 32) & mask_;
    while (slots_[at] != kEmpty) at = (at + 1) & mask_;
    slots_[at] = slot;
  }
}

}  // namespace sobesednik
