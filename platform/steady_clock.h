// SteadyClock: time that only goes forward, for the waits and timers of the
// program, behind an interface so that tests never wait.
//
// The folder lock's wait and the console's timers read it. A test puts a fake
// in its place that moves only when told to, so a wait of seconds takes none.
#pragma once

#include <chrono>

namespace sobesednik {

class SteadyClock {
 public:
  virtual ~SteadyClock() = default;

  // Milliseconds since a fixed moment of the clock's own; never goes back.
  // Cannot fail.
  virtual std::chrono::milliseconds SteadyNow() = 0;

  // Waits `duration` before returning; after it SteadyNow() has moved on by
  // at least that much. Cannot fail.
  virtual void SleepFor(std::chrono::milliseconds duration) = 0;
};

// The operating system's monotonic clock. Lives as long as the program.
SteadyClock& SystemSteadyClock();

}  // namespace sobesednik
