// TimerSchedule: when one repeating timer of a front end is next due, in
// milliseconds of the steady clock (SteadyClock::SteadyNow), and its period.
//
// The window's models and the console keep their timers as schedules. A
// window's view asks its model when each is due and arms a timer of its
// toolkit for that moment; the console, which has no timer thread and no
// signals, waits for input until the nearest due moment and then runs the
// ticks that are due. A timer that is stopped keeps its period for its next
// start. After a tick that came late (the process was stopped, a turn ran
// long), the next one is due one period after the tick, not at once: a late
// tick is run once, never made up for in a burst.
#pragma once

#include <chrono>
#include <optional>

namespace sobesednik {

class TimerSchedule {
 public:
  using Ms = std::chrono::milliseconds;

  // A stopped timer of period `period`. Cannot fail.
  explicit TimerSchedule(Ms period) : period_(period) {}

  bool running() const { return due_.has_value(); }
  // The moment of the next tick; nothing while stopped.
  std::optional<Ms> due() const { return due_; }
  Ms period() const { return period_; }
  // Whether the timer runs and its moment has come by `now`.
  bool IsDue(Ms now) const { return due_.has_value() && now >= *due_; }

  // Starts the timer, or starts it again: due one period from `now`.
  void Start(Ms now) { due_ = now + period_; }
  // Starts the timer when it is stopped; a running one keeps its schedule.
  void StartIfStopped(Ms now) {
    if (!running()) Start(now);
  }
  void Stop() { due_.reset(); }

  // A new period. A running timer starts again with it from `now`; a stopped
  // one keeps it for its next start.
  void SetPeriod(Ms now, Ms period) {
    period_ = period;
    if (running()) Start(now);
  }

  // After a tick of a running timer: due one period after the tick was due,
  // or one period from `now` when that moment has passed already. A stopped
  // timer stays stopped.
  void Advance(Ms now) {
    if (!due_) return;
    *due_ += period_;
    if (*due_ < now) due_ = now + period_;
  }

 private:
  std::optional<Ms> due_;
  Ms period_;
};

}  // namespace sobesednik
