// window_bench: two figures of the main window (with its hidden
// exchange editor, as the program starts them) on the Qt platform the
// environment chooses (QT_QPA_PLATFORM, DISPLAY).
//
// Idle CPU: the window over the starter knowledge, shown and loaded, left
// alone for a number of seconds; the process's CPU time over that span
// (getrusage, user + system, all threads) as a share of one core. It is
// measured twice on the same window: as the window is, where the input-state
// refresh runs only when something it reads changes, and with one more
// periodic 1 ms timer calling MainWindow::RefreshTick, as a polling refresh
// would.
//
// Time to usable: from the exec of a fresh process to the moment its window
// is exposed on screen and the start-up load has finished. The bench forks,
// the child reads CLOCK_MONOTONIC just before it execs this same program in
// its child mode, and the new program reports its own reading once both hold.
// Median and maximum over a number of runs, after one discarded warm-up run.
//
// Every run works on a copy of the project's Base folder in a fresh temporary
// folder, removed at the end. Figures only: nothing here passes or fails on
// time.
//
//   window_bench [idle-seconds [start-up runs]]      (defaults: 10, 10)
//   window_bench --child-start <root>                (used by the bench)
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/starter_copy.h"
#include "engine/clock.h"
#include "engine/conversation.h"
#include "knowledge/knowledge_folder.h"
#include "platform/file_system.h"
#include "window/exchange_editor_model.h"
#include "window/main_window_model.h"
#include "window/qt/error_boxes.h"
#include "window/qt/exchange_editor.h"
#include "window/qt/main_window.h"

namespace {

using bench::CopyStarterKnowledge;
using bench::Fail;

// The window is left to settle this long after it is loaded and exposed, so
// that its first paints do not count as idle work.
constexpr int kSettleMs = 1000;
// A child that is not usable by then has failed.
constexpr int kChildTimeoutMs = 30'000;

int64_t MonotonicNs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The program's own start: the application object, the two models joined,
// one set of error boxes, the window shown. RunWindow does the same and then
// runs the event loop for good.
struct WindowUnderTest {
  explicit WindowUnderTest(const std::string& root)
      : folder(sobesednik::DefaultFileSystem(), root),
        conversation(folder, sobesednik::SystemClock()),
        model(conversation, sobesednik::SystemClock()),
        editor_model(sobesednik::SystemClock(), sobesednik::SystemClock()),
        form(model, boxes),
        editor(editor_model) {
    boxes.SetParent(&form);
    sobesednik::JoinExchangeEditor(model, editor_model, conversation);
    form.show();
  }

  bool usable() const {
    const QWindow* window = form.windowHandle();
    return model.state().loaded && window != nullptr && window->isExposed();
  }

  sobesednik::KnowledgeFolder folder;
  sobesednik::Conversation conversation;
  sobesednik::MainWindowModel model;
  sobesednik::ExchangeEditorModel editor_model;
  sobesednik::ErrorBoxes boxes;
  sobesednik::MainWindow form;
  sobesednik::ExchangeEditor editor;
};

void SetUpApplication() {
  QApplication::setApplicationName(QStringLiteral("sobesednik"));
  QApplication::setQuitOnLastWindowClosed(false);
}

// Runs the event loop until `window` is usable. The check is a 0 ms timer, so
// it runs once per pass of the loop, after the expose event and the paint it
// brings have been handled. Returns false on timeout.
bool WaitUntilUsable(const WindowUnderTest& window) {
  if (window.usable()) return true;
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (window.usable()) loop.quit();
  });
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  deadline.start(kChildTimeoutMs);
  poll.start();
  loop.exec();
  return window.usable();
}

double ThreadCpuSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The CPU time the window's handler of one of its timers takes: the filter
// reads the clock as the timer event arrives, and a slot connected after the
// window's own reads it again once the handler has returned.
class TimerCost : public QObject {
 public:
  explicit TimerCost(QTimer* timer) {
    timer->installEventFilter(this);
    QObject::connect(timer, &QTimer::timeout, this, [this] {
      if (started_ >= 0) seconds += ThreadCpuSeconds() - started_;
      started_ = -1;
      ++ticks;
    });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Timer) started_ = ThreadCpuSeconds();
    return QObject::eventFilter(watched, event);
  }

  void Reset() {
    seconds = 0;
    ticks = 0;
  }

  double seconds = 0;
  int ticks = 0;

 private:
  double started_ = -1;
};

// Lets the event loop run undisturbed for `ms`.
void RunEventLoopFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// --- the child: one start of the program -----------------------------------

int ChildStart(int argc, char** argv, const std::string& root) {
  QApplication app(argc, argv);
  SetUpApplication();
  WindowUnderTest window(root);
  if (!WaitUntilUsable(window)) {
    std::fprintf(stderr, "window_bench child: the window was not usable after %d ms\n",
                 kChildTimeoutMs);
    return 1;
  }
  const int64_t usable_ns = MonotonicNs();
  std::printf("usable %lld\n", static_cast<long long>(usable_ns));
  std::fflush(stdout);
  return 0;
}

// --- start-up -----------------------------------------------------------------

// One start: fork, read the clock, exec the child mode; returns the time from
// just before the exec to the child's usable window, in ms.
double OneStart(const std::string& root) {
  const std::optional<std::string> output = bench::RunInChild([&root] {
    char self[] = "/proc/self/exe";
    char mode[] = "--child-start";
    std::string root_arg = root;
    char* args[] = {self, mode, root_arg.data(), nullptr};
    char line[64];
    const int64_t exec_ns = MonotonicNs();
    const int n = std::snprintf(line, sizeof line, "exec %lld\n", static_cast<long long>(exec_ns));
    if (::write(STDOUT_FILENO, line, static_cast<size_t>(n)) != n) ::_exit(127);
    ::execv(self, args);
    ::_exit(127);
  });
  if (!output) Fail("a start-up child failed");
  long long exec_ns = 0;
  long long usable_ns = 0;
  if (std::sscanf(output->c_str(), "exec %lld\nusable %lld", &exec_ns, &usable_ns) != 2) {
    Fail("a start-up child gave no reading: \"" + *output + "\"");
  }
  return static_cast<double>(usable_ns - exec_ns) / 1e6;
}

struct StartUp {
  double warm_up_ms = 0;
  double median_ms = 0;
  double max_ms = 0;
  double min_ms = 0;
};

StartUp MeasureStartUp(const std::string& root, int runs) {
  StartUp result;
  result.warm_up_ms = OneStart(root);
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) ms.push_back(OneStart(root));
  std::sort(ms.begin(), ms.end());
  const size_t n = ms.size();
  result.median_ms = n % 2 == 1 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
  result.min_ms = ms.front();
  result.max_ms = ms.back();
  return result;
}

// --- idle CPU -------------------------------------------------------------------

struct Idle {
  double wall_s = 0;
  double cpu_s = 0;
  double percent() const { return cpu_s / wall_s * 100; }
};

Idle MeasureIdle(int seconds) {
  const int64_t start_ns = MonotonicNs();
  const double start_cpu = CpuSeconds();
  RunEventLoopFor(seconds * 1000);
  Idle idle;
  idle.cpu_s = CpuSeconds() - start_cpu;
  idle.wall_s = static_cast<double>(MonotonicNs() - start_ns) / 1e9;
  return idle;
}

std::string PlatformLabel() {
  const QString name = QGuiApplication::platformName();
  std::string label = name.toStdString();
  if (name == QLatin1String("xcb")) {
    const char* display = std::getenv("DISPLAY");
    label += std::string(", DISPLAY=") + (display != nullptr ? display : "");
  }
  return label;
}

int Bench(int argc, char** argv, int idle_seconds, int runs) {
  const std::string root = CopyStarterKnowledge();

  // The start-up runs come first, while this process has no Qt of its own to
  // carry across the forks.
  const StartUp start_up = MeasureStartUp(root, runs);

  QApplication app(argc, argv);
  SetUpApplication();
  WindowUnderTest window(root);
  if (!WaitUntilUsable(window)) Fail("the window was not usable in time");
  RunEventLoopFor(kSettleMs);

  // The window's own deferred refreshes in the span, as a check that idle
  // means idle, and the share of the one-second idle-remark timer.
  auto* refresh_timer = window.form.findChild<QTimer*>(QStringLiteral("refreshTimer"));
  auto* idle_timer = window.form.findChild<QTimer*>(QStringLiteral("idleCountTimer"));
  if (refresh_timer == nullptr || idle_timer == nullptr) {
    Fail("the window has no refresh or idle count timer");
  }
  int deferred_refreshes = 0;
  QObject::connect(refresh_timer, &QTimer::timeout, &app, [&] { ++deferred_refreshes; });
  TimerCost idle_remarks(idle_timer);

  const Idle event_driven = MeasureIdle(idle_seconds);
  const int event_driven_refreshes = deferred_refreshes;
  const double event_driven_remark_s = idle_remarks.seconds;
  const int event_driven_remark_ticks = idle_remarks.ticks;
  idle_remarks.Reset();

  int polls = 0;
  QTimer polling;
  polling.setInterval(1);
  polling.setTimerType(Qt::PreciseTimer);
  QObject::connect(&polling, &QTimer::timeout, &window.form, &sobesednik::MainWindow::RefreshTick);
  QObject::connect(&polling, &QTimer::timeout, &app, [&] { ++polls; });
  polling.start();
  const Idle polled = MeasureIdle(idle_seconds);
  polling.stop();

  std::printf("sobesednik main window, Qt %s, platform %s\n", qVersion(), PlatformLabel().c_str());
  std::printf("Knowledge: a copy of %s in a temporary folder.\n\n", SOBESEDNIK_BASE_DIR);
  std::printf(
      "Idle CPU over %d s of an untouched window, loaded and exposed, after %d ms to settle\n",
      idle_seconds, kSettleMs);
  std::printf("(getrusage of the whole process, user + system, as a share of one core):\n");
  std::printf(
      "  idle, event-driven refresh: %.3f %% of a core  (%.3f s CPU in %.2f s; idle count %.3f s "
      "in %d "
      "ticks; "
      "%d deferred refreshes)\n",
      event_driven.percent(), event_driven.cpu_s, event_driven.wall_s, event_driven_remark_s,
      event_driven_remark_ticks, event_driven_refreshes);
  std::printf(
      "  idle, 1 ms polling refresh: %.3f %% of a core  (%.3f s CPU in %.2f s; idle count %.3f s "
      "in %d "
      "ticks; "
      "%.0f refreshes a second)\n",
      polled.percent(), polled.cpu_s, polled.wall_s, idle_remarks.seconds, idle_remarks.ticks,
      polls / polled.wall_s);
  std::printf(
      "(The idle count is the one-second idle-remark tick; the CPU time its handler took is part "
      "of the figure.)\n");
  std::printf("\nTime to usable: from exec of a fresh process to its window exposed and the\n");
  std::printf("start-up load finished (CLOCK_MONOTONIC), %d runs after one warm-up run:\n", runs);
  std::printf("  start-up: median %.1f ms, max %.1f ms  (min %.1f ms; warm-up run %.1f ms)\n",
              start_up.median_ms, start_up.max_ms, start_up.min_ms, start_up.warm_up_ms);

  bench::RemoveStarterCopy();
  return 0;
}

int PositiveArgument(const char* text, const char* what) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > 3600) {
    Fail(std::string("bad ") + what + ": " + text +
         "\nusage: window_bench [idle-seconds [start-up runs]]");
  }
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child-start") == 0) {
    return ChildStart(argc, argv, argv[2]);
  }
  if (argc > 3) Fail("usage: window_bench [idle-seconds [start-up runs]]");
  const int idle_seconds = argc > 1 ? PositiveArgument(argv[1], "idle seconds") : 10;
  const int runs = argc > 2 ? PositiveArgument(argv[2], "number of start-up runs") : 10;
  return Bench(argc, argv, idle_seconds, runs);
}
