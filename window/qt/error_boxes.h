// ErrorBoxes: the message boxes the main window opens for the failures its
// model reports (MainWindowRequests::boxes).
//
// A box says the failure's message; its reason, when it has one, is the box's
// detail text. A box never holds up the handler that failed: it opens from
// the event loop once that handler has returned, and while it is up every
// timer keeps its pace, so a failing tick is tried again on time.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "window/main_window_model.h"

namespace sobesednik {

class ErrorBoxes {
 public:
  // Opens a box that says `message`, with `detail` as its detail text ("" when
  // there is none), and returns at once; `closed` is to be called once, when
  // the box is gone.
  using OpenBox = std::function<void(const QString& message, const QString& detail,
                                     std::function<void()> closed)>;

  // Boxes are opened by `open`, as in tests; with none, they are message
  // boxes over the window given to SetParent, modal but never blocking.
  explicit ErrorBoxes(OpenBox open = {});
  ErrorBoxes(const ErrorBoxes&) = delete;
  ErrorBoxes& operator=(const ErrorBoxes&) = delete;

  // The window the boxes belong to (null: none).
  void SetParent(QWidget* parent) { parent_ = parent; }

  // Opens a box for `box`; `closed` runs once it is gone. Cannot fail.
  void Open(const ErrorBox& box, std::function<void()> closed);

 private:
  // The message box of `message`, opened from the event loop.
  void OpenMessageBox(const QString& message, const QString& detail, std::function<void()> closed);

  QPointer<QWidget> parent_;
  OpenBox open_;
  QObject boxes_;  // the context of the boxes' calls: they end with this object
};

}  // namespace sobesednik
