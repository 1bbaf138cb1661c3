// Clock: the time of day and the steady time, behind one interface so tests
// never wait.
//
// The generator is reseeded from the UTC time of day; the dialogue log is
// dated in local time, formatted as the system's locale has it. The timers and
// the folder lock's wait read the steady time (SteadyClock), which the same
// object gives; spans such as the age of the transcript are measured on it too.
#pragma once

#include <cstdint>
#include <string>

#include "platform/steady_clock.h"

namespace sobesednik {

// The milliseconds of one day: the time of day runs from 0 to one less.
inline constexpr uint32_t kMillisecondsPerDay = 24u * 60 * 60 * 1000;

class Clock : public SteadyClock {
 public:
  // Milliseconds since midnight UTC: ((h * 60 + m) * 60 + s) * 1000 + ms.
  virtual uint32_t UtcMillisecondsOfDay() = 0;

  // Today's local date in the locale's short date format, in CP1251.
  virtual std::string LocalDateText() = 0;

  // The local time in the locale's long time format (hours, minutes and
  // seconds), in CP1251.
  virtual std::string LocalTimeText() = 0;

  // Today's local date as year, month and day: "2026-12-15", whatever the
  // locale. Names files, so it never holds a separator of paths.
  virtual std::string LocalIsoDate() = 0;

  // The steady time in milliseconds, never going back however the time of
  // day is set: for measuring how long something has lasted.
  uint64_t MonotonicMilliseconds() { return static_cast<uint64_t>(SteadyNow().count()); }
};

// The system clock, formatting with the process's C locale (LC_TIME). Lives as
// long as the program.
Clock& SystemClock();

}  // namespace sobesednik
