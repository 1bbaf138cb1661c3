// TextIndex: the hash, insertion and growth of the flat table.
#include "commands/text_index.h"

#include <sys/random.h>

#include <algorithm>
#include <bit>
#include <cstring>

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
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) {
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
    std::memcpy(&word, p, left);
    h = Step(h, word);
  }
  return static_cast<uint32_t>(Mix(h));
}

void TextIndex::Insert(uint32_t hash, uint32_t number) {
  if (2 * (count_ + 1) > slots_.size()) Grow(slots_.empty() ? 64 : 2 * slots_.size());
  size_t at = hash & mask_;
  while (slots_[at] != kEmpty) at = (at + 1) & mask_;
  slots_[at] = (uint64_t{hash} << 32) | number;
  ++count_;
}

void TextIndex::Clear() {
  std::fill(slots_.begin(), slots_.end(), kEmpty);
  count_ = 0;
}

void TextIndex::Reserve(size_t count) {
  size_t slots = slots_.empty() ? 64 : slots_.size();
  while (slots < 2 * count) slots *= 2;
  if (slots > slots_.size()) Grow(slots);
}

void TextIndex::Grow(size_t slots) {
  std::vector<uint64_t> old(slots, kEmpty);
  old.swap(slots_);
  mask_ = slots - 1;
  for (const uint64_t slot : old) {
    if (slot == kEmpty) continue;
    size_t at = static_cast<uint32_t>(slot >> 32) & mask_;
    while (slots_[at] != kEmpty) at = (at + 1) & mask_;
    slots_[at] = slot;
  }
}

}  // namespace sobesednik
