// The system clock: std::chrono for the time of day, strftime for the dates
// of the dialogue log and of its dated files, the operating system's
// monotonic clock for the steady time.
#include <chrono>
#include <ctime>

#include "engine/clock.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

// Today's local date (`date` true) or time in the locale's format.
std::string FormatLocalNow(bool date) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[128];
  const size_t n = date ? std::strftime(buffer, sizeof buffer, "%x", &local)
                        : std::strftime(buffer, sizeof buffer, "%X", &local);
  const std::string text(buffer, n);
  // The locale speaks UTF-8 on this platform; plain ASCII passes unchanged.
  return IsValidUtf8(text) ? Utf8ToCp1251(text) : text;
}

class RealClock final : public Clock {
 public:
  uint32_t UtcMillisecondsOfDay() override {
    using namespace std::chrono;
    const auto since_epoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    return static_cast<uint32_t>(since_epoch.count() % kMillisecondsPerDay);
  }
  std::string LocalDateText() override { return FormatLocalNow(true); }
  std::string LocalTimeText() override { return FormatLocalNow(false); }
  std::chrono::milliseconds SteadyNow() override { return SystemSteadyClock().SteadyNow(); }
  void SleepFor(std::chrono::milliseconds duration) override {
    SystemSteadyClock().SleepFor(duration);
  }
  std::string LocalIsoDate() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    return std::string(buffer, std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local));
  }
};

}  // namespace

Clock& SystemClock() {
  static RealClock* clock = new RealClock;
  return *clock;
}

}  // namespace sobesednik
