// Random: a 32-bit linear congruential generator, reseeded from the time of
// day.
//
// The conversation owns one for its choices (pool draws, the die roll, the
// choice of an association answer, the idle threshold); the exchange editor
// owns another for its focus.
#pragma once

#include <cstdint>

namespace sobesednik {

class Random {
 public:
  // Sets the state, normally to the UTC time of day in milliseconds.
  void Reseed(uint32_t seed) { state_ = seed; }

  // Advances the state (state * 134775813 + 1, modulo 2^32) and gives the
  // upper 32 bits of state * n: a value from 0 to n - 1, and 0 when n is 0
  // or negative.
  int32_t Next(int32_t n) {
    state_ = state_ * 134775813u + 1u;
    if (n <= 0) return 0;
    return static_cast<int32_t>((static_cast<uint64_t>(state_) * static_cast<uint32_t>(n)) >> 32);
  }

  uint32_t state() const { return state_; }

 private:
  uint32_t state_ = 0;
};

}  // namespace sobesednik
