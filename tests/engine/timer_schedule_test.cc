// TimerSchedule: a timer's due moment across starts, ticks on time and late,
// and changes of period.
#include "engine/timer_schedule.h"

#include <gtest/gtest.h>

namespace sobesednik {
namespace {

using std::chrono::milliseconds;

TEST(TimerScheduleTest, TicksOnTimeKeepTheGridAndALateTickIsRunOnce) {
  struct Case {
    const char* name;
    milliseconds tick_at;  // the tick of a timer due at 1000, period 1000
    milliseconds next_due;
  };
  const Case cases[] = {
      {"on time", milliseconds(1000), milliseconds(2000)},
      {"a little late", milliseconds(1400), milliseconds(2000)},
      {"exactly one period late", milliseconds(2000), milliseconds(2000)},
      {"late past the next moment", milliseconds(3500), milliseconds(4500)},
      {"early, as a coarse timer may be", milliseconds(990), milliseconds(2000)},
  };
  for (const Case& c : cases) {
    TimerSchedule timer(milliseconds(1000));
    timer.Start(milliseconds(0));
    timer.Advance(c.tick_at);
    EXPECT_EQ(timer.due(), c.next_due) << c.name;
  }
}

TEST(TimerScheduleTest, StartsStopsAndTakesANewPeriod) {
  TimerSchedule timer(milliseconds(3000));
  EXPECT_FALSE(timer.running());
  timer.Advance(milliseconds(50));  // a stopped timer stays stopped
  EXPECT_FALSE(timer.due().has_value());
  // Stopped, a new period waits for the next start.
  timer.SetPeriod(milliseconds(100), milliseconds(500));
  EXPECT_FALSE(timer.running());
  timer.StartIfStopped(milliseconds(200));
  EXPECT_EQ(timer.due(), milliseconds(700));
  // Running: starting it if stopped leaves it; starting it again restarts it.
  timer.StartIfStopped(milliseconds(300));
  EXPECT_EQ(timer.due(), milliseconds(700));
  timer.Start(milliseconds(300));
  EXPECT_EQ(timer.due(), milliseconds(800));
  // Running, a new period starts it again from now.
  timer.SetPeriod(milliseconds(400), milliseconds(20));
  EXPECT_EQ(timer.due(), milliseconds(420));
  EXPECT_EQ(timer.period(), milliseconds(20));
  timer.Stop();
  EXPECT_FALSE(timer.running());
  EXPECT_EQ(timer.period(), milliseconds(20));
}

}  // namespace
}  // namespace sobesednik
