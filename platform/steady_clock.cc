// The operating system's monotonic clock through std::chrono::steady_clock.
#include "platform/steady_clock.h"

#include <thread>

namespace sobesednik {
namespace {

class RealSteadyClock final : public SteadyClock {
 public:
  std::chrono::milliseconds SteadyNow() override {
    // duration_cast truncates toward zero, so each reading rounds down to whole milliseconds;
    // steady_clock's epoch stays fixed, so readings never go back.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  }
  void SleepFor(std::chrono::milliseconds duration) override {
    std::this_thread::sleep_for(duration);
  }
};

}  // namespace

SteadyClock& SystemSteadyClock() {
  // Built once, thread-safely, on the first call and never deleted, so the returned reference
  // stays valid even while statics are being destroyed.
  static RealSteadyClock* clock = new RealSteadyClock;
  return *clock;
}

}  // namespace sobesednik
