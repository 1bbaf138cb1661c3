// ErrorReporter: the one place where a failure becomes a message box.
//
// A command the user gave (a click, a key, a menu item) reports every failure.
// A timer tick can fail again at every tick, so its failures are reported once
// per streak: the first failure of a source is shown, the same source stays
// quiet until it succeeds again, and no box for a tick ever opens while
// another box is open. A box says the failure's message; its reason, when it
// has one, is the box's detail text.
//
// A box never holds up the handler that failed: it opens from the event loop
// once that handler has returned, and while it is up every timer keeps its
// pace, so a failing tick is tried again on time.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <set>

#include "knowledge/status.h"

namespace sobesednik {

// The sources whose failures repeat at every tick.
enum class TickSource { kStartupLoad, kIdleRemark, kExchange, kFarewell };

class ErrorReporter {
 public:
  // Opens a box that says `message`, with `detail` as its detail text ("" when
  // there is none), and returns at once; `closed` is to be called once, when
  // the box is gone.
  using OpenBox = std::function<void(const QString& message, const QString& detail,
                                     std::function<void()> closed)>;

  // Boxes are opened by `open`, as in tests; with none, they are message
  // boxes over the window given to SetParent, modal but never blocking.
  explicit ErrorReporter(OpenBox open = {});
  ErrorReporter(const ErrorReporter&) = delete;
  ErrorReporter& operator=(const ErrorReporter&) = delete;

  // The window the boxes belong to (null: none).
  void SetParent(QWidget* parent) { parent_ = parent; }

  // A failure of the user's command: always shown. An OK status shows nothing.
  void Report(const Status& status);

  // A failure met by a tick of `source`: shown when it starts a streak and no
  // box is open; otherwise dropped. An OK status shows nothing.
  void ReportTick(TickSource source, const Status& status);
  // `source` succeeded: its next failure starts a new streak.
  void EndStreak(TickSource source) { streaks_.erase(source); }

  // Whether a box is open, or about to open, now.
  bool box_open() const { return open_boxes_ > 0; }

 private:
  void Show(const Status& status);
  // The message box of `message`, opened from the event loop.
  void OpenMessageBox(const QString& message, const QString& detail, std::function<void()> closed);

  QPointer<QWidget> parent_;
  OpenBox open_;
  QObject boxes_;  // the context of the boxes' calls: they end with the reporter
  int open_boxes_ = 0;
  std::set<TickSource> streaks_;
};

}  // namespace sobesednik
