// FakeClock: a clock that tests set by hand. Each reading of the time of day
// moves it on by `step` milliseconds, as a real clock would between readings.
#pragma once

#include <string>

#include "engine/clock.h"

namespace sobesednik {

class FakeClock final : public Clock {
 public:
  uint32_t now = 0;   // the next reading, milliseconds since midnight UTC
  uint32_t step = 1;  // how far each reading moves the clock on
  std::string date = "15.12.2026";
  std::string time = "4:05:06";
  std::string iso_date = "2026-12-15";
  uint64_t monotonic = 0;  // moved on only by hand

  uint32_t UtcMillisecondsOfDay() override {
    const uint32_t reading = now;
    now = (now + step) % kMillisecondsPerDay;
    return reading;
  }
  std::string LocalDateText() override { return date; }
  std::string LocalTimeText() override { return time; }
  std::string LocalIsoDate() override { return iso_date; }
  uint64_t MonotonicMilliseconds() override { return monotonic; }
};

}  // namespace sobesednik
