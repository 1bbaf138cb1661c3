// Clock: the time of day, behind an interface so tests never wait.
//
// The generator is reseeded from the UTC time of day; the dialogue log is
// dated in local time, formatted as the system's locale has it; spans such as
// the age of the transcript are measured on a clock that never goes back.
#pragma once

#include <cstdint>
#include <string>

namespace sobesednik {

// The milliseconds of one day: the time of day runs from 0 to one less.
inline constexpr uint32_t kMillisecondsPerDay = 24u * 60 * 60 * 1000;

class Clock {
 public:
  virtual ~Clock() = default;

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

  // Milliseconds from a fixed moment, never going back however the time of
  // day is set: for measuring how long something has lasted.
  virtual uint64_t MonotonicMilliseconds() = 0;
};

// The system clock, formatting with the process's C locale (LC_TIME). Lives as
// long as the program.
Clock& SystemClock();

}  // namespace sobesednik
