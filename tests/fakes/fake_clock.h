// FakeClock: a clock that tests set by hand. Each reading of the time of day
// moves it on by `step` milliseconds, as a real clock would between readings.
// The steady time moves only when a test advances it or the code under test
// sleeps, and a sleep returns at once.
#pragma once

#include <chrono>
#include <string>

#include "engine/clock.h"

namespace sobesednik {

class FakeClock final : public Clock {
 public:
  uint32_t now = 0;   // the next reading, milliseconds since midnight UTC
  uint32_t step = 1;  // how far each reading moves the clock on
  std::string date = "15.12.2026";
  std::string time = "4:05:06";
  std::chrono::milliseconds steady{0};  // the steady time
  std::chrono::milliseconds slept{0};   // the sum of every sleep so far
  std::string iso_date = "2026-12-15";

  uint32_t UtcMillisecondsOfDay() override {
    const uint32_t reading = now;
    now = (now + step) % kMillisecondsPerDay;
    return reading;
  }
  std::string LocalDateText() override { return date; }
  std::string LocalTimeText() override { return time; }

  std::chrono::milliseconds SteadyNow() override { return steady; }
  void SleepFor(std::chrono::milliseconds duration) override {
    steady += duration;
    slept += duration;
  }

  // Moves the steady time on by `duration`, as if that much time had passed.
  void Advance(std::chrono::milliseconds duration) { steady += duration; }

  std::string LocalIsoDate() override { return iso_date; }
};

}  // namespace sobesednik
