// TForm1: "Выход" and the farewell shrink. Both append the log block to the
// dialogue log and close the window; the close box closes it without one.
#include <QAction>
#include <QTimer>
#include <algorithm>

#include "window/error_reporter.h"
#include "window/main_window.h"

namespace sobesednik {
namespace {

constexpr int kFarewellSteps = 80;

}  // namespace

Status TForm1::ExitStep() {
  if (Status s = conversation_.AppendExitLog(); !s.ok()) return s;
  close();
  return Status::Ok();
}

void TForm1::N4Click() { reporter_.Report(ExitStep()); }

void TForm1::Timer4Timer() {
  ++shrink_steps_;
  if (shrink_steps_ >= kFarewellSteps) {
    Timer4->stop();
    if (Status s = ExitStep(); !s.ok()) {
      // The program stays: one report, and the window as the farewell found it.
      reporter_.ReportTick(TickSource::kFarewell, s);
      move(farewell_from_pos_);
      setFixedSize(farewell_from_size_);
      return;
    }
  }
  // Each step reads the window's place and size afresh: 2 pixels up, 3 to the
  // left, 10 narrower and 8 shorter.
  move(x(), y() - 2);
  move(x() - 3, y());
  resize(std::max(0, width() - 10), height());
  resize(width(), std::max(0, height() - 8));
}

}  // namespace sobesednik
