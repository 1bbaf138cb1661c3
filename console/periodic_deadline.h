// PeriodicDeadline: the moment a repeating timer of the console front end is
// next due, in milliseconds of the steady clock (SteadyClock::SteadyNow).
//
// The console has no timer thread and no signals: its loop waits for input
// until input comes or the nearest due moment arrives, runs the ticks that
// are due and moves their deadlines on. A tick that comes late (the process
// was stopped, a turn ran long) is run once, not made up for in a burst.
#pragma once

#include <chrono>

namespace sobesednik {

class PeriodicDeadline {
 public:
  using TimePoint = std::chrono::milliseconds;
  using Period = std::chrono::milliseconds;

  // Due `first` after `start`, then every `period`. Cannot fail.
  PeriodicDeadline(TimePoint start, Period first, Period period)
      : due_(start + first), period_(period) {}

  TimePoint due() const { return due_; }
  Period period() const { return period_; }
  bool IsDue(TimePoint now) const { return now >= due_; }

  // After a tick: due one period after this tick was due, or one period from
  // `now` when that moment has passed already.
  void Advance(TimePoint now) {
    due_ += period_;
    if (due_ < now) due_ = now + period_;
  }

  // After a tick: the period becomes `period` and the next tick is due that
  // long from `now`.
  void Restart(TimePoint now, Period period) {
    period_ = period;
    due_ = now + period_;
  }

 private:
  TimePoint due_;
  Period period_;
};

}  // namespace sobesednik
