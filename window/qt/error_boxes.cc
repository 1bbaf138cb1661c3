// ErrorBoxes: message boxes opened from the event loop.
#include "window/qt/error_boxes.h"

#include <QMessageBox>
#include <QTimer>
#include <utility>

namespace sobesednik {

ErrorBoxes::ErrorBoxes(OpenBox open) : open_(std::move(open)) {
  if (!open_) {
    open_ = [this](const QString& message, const QString& detail, std::function<void()> closed) {
      OpenMessageBox(message, detail, std::move(closed));
    };
  }
}

void ErrorBoxes::Open(const ErrorBox& box, std::function<void()> closed) {
  open_(QString::fromStdString(box.message), QString::fromStdString(box.detail), std::move(closed));
}

void ErrorBoxes::OpenMessageBox(const QString& message, const QString& detail,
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
