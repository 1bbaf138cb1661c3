// ErrorReporter: message boxes for failures, and the streak rule for ticks.
#include "window/error_reporter.h"

#include <QMessageBox>
#include <QTimer>
#include <utility>

#include "window/text_bridge.h"

namespace sobesednik {

ErrorReporter::ErrorReporter(OpenBox open) : open_(std::move(open)) {
  if (!open_) {
    open_ = [this](const QString& message, const QString& detail, std::function<void()> closed) {
      OpenMessageBox(message, detail, std::move(closed));
    };
  }
}

void ErrorReporter::Report(const Status& status) {
  if (!status.ok()) Show(status);
}

void ErrorReporter::ReportTick(TickSource source, const Status& status) {
  if (status.ok()) return;
  if (box_open() || !streaks_.insert(source).second) return;
  Show(status);
}

void ErrorReporter::Show(const Status& status) {
  // The box counts as open from now on, so that no tick's box opens over it.
  ++open_boxes_;
  open_(ToQt(status.message()), ToQt(status.reason()), [this] { --open_boxes_; });
}

void ErrorReporter::OpenMessageBox(const QString& message, const QString& detail,
                                   std::function<void()> closed) {
  // Not from here: the handler that failed returns first, and the box runs no
  // event loop of its own, so no timer waits for the user.
  QTimer::singleShot(0, &boxes_, [this, message, detail, closed = std::move(closed)] {
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Собеседник"), message,
                                QMessageBox::Ok, parent_.data());
    if (!detail.isEmpty()) box->setDetailedText(detail);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    QObject::connect(box, &QObject::destroyed, &boxes_, closed);
    box->show();
  });
}

}  // namespace sobesednik
