// ErrorReporter: message boxes for failures, and the streak rule for ticks.
#include "window/error_reporter.h"

#include <QMessageBox>
#include <utility>

#include "window/text_bridge.h"

namespace sobesednik {

ErrorReporter::ErrorReporter() {
  show_ = [this](const QString& message, const QString& detail) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Собеседник"), message, QMessageBox::Ok,
                    parent_.data());
    if (!detail.isEmpty()) box.setDetailedText(detail);
    box.exec();
  };
}

ErrorReporter::ErrorReporter(ShowBox show) : show_(std::move(show)) {}

void ErrorReporter::Report(const Status& status) {
  if (!status.ok()) Show(status);
}

void ErrorReporter::ReportTick(TickSource source, const Status& status) {
  if (status.ok()) return;
  if (box_open() || !streaks_.insert(source).second) return;
  Show(status);
}

void ErrorReporter::Show(const Status& status) {
  // The box runs its own event loop, in which timers go on ticking.
  ++open_boxes_;
  show_(ToQt(status.message()), ToQt(status.reason()));
  --open_boxes_;
}

}  // namespace sobesednik
