// TForm1: start-up, the input-state refresh, the reply turn, undo, new
// dialogue, idle remarks and the dialogue modes.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <string>

#include "engine/texts.h"
#include "window/dialog_view_widget.h"
#include "window/error_reporter.h"
#include "window/main_window.h"
#include "window/status_bar.h"
#include "window/text_bridge.h"

namespace sobesednik {
namespace {

// A start-up load that failed is tried again at this pace, not every
// millisecond, until the association file can be read.
constexpr int kStartupRetryInterval = 100;

}  // namespace

void TForm1::FormCreate() { reporter_.Report(conversation_.Create()); }

void TForm1::Timer3Timer() {
  StatusBar1->SetPanelText(0, QStringLiteral("Идёт загрузка подождите..."));
  Edit1->setReadOnly(true);
  SpeedButton1->setEnabled(false);
  int figure = 0;
  if (Status s = conversation_.StartupLoad(&figure); !s.ok()) {
    Timer3->setInterval(kStartupRetryInterval);
    reporter_.ReportTick(TickSource::kStartupLoad, s);
    return;
  }
  reporter_.EndStreak(TickSource::kStartupLoad);
  StatusBar1->SetPanelText(1, ToQt(texts::LearnedFigureLabel() + std::to_string(figure)));
  Edit1->setReadOnly(false);
  SpeedButton1->setEnabled(true);
  StatusBar1->SetPanelText(0, QStringLiteral("Загрузка окончена"));
  Timer3->stop();
  Refresh();
  emit startupLoadFinished();
}

void TForm1::SetRefreshOn(bool on) {
  refresh_on_ = on;
  if (on) {
    Refresh();
  } else {
    Timer1->stop();
  }
}

void TForm1::Refresh() {
  if (refresh_on_) Timer1Timer();
}

void TForm1::RefreshSoon() {
  if (refresh_on_ && !Timer1->isActive()) Timer1->start();
}

void TForm1::Timer1Timer() {
  const bool has_text = !Edit1->text().isEmpty();
  SpeedButton1->setEnabled(has_text);
  N3->setEnabled(has_text);
  const bool has_lines = conversation_.dialog_view().Count() > 0;
  SpeedButton2->setEnabled(has_lines);
  N15->setEnabled(has_lines);
  if (!Cpu31->isChecked()) {
    Timer6->stop();
  } else if (!Timer6->isActive()) {
    Timer6->start();
  }
  FocusInput();
}

void TForm1::FocusInput() {
  // A message box or an open menu keeps the focus while it is up.
  if (QApplication::activeModalWidget() != nullptr ||
      QApplication::activePopupWidget() != nullptr) {
    return;
  }
  // Another window of the program gives way to this one; a window of another
  // program keeps the focus it has.
  QWidget* active = QApplication::activeWindow();
  if (active != nullptr && active != this) {
    activateWindow();
    raise();
  }
  if (!Edit1->hasFocus()) Edit1->setFocus(Qt::OtherFocusReason);
}

QAction* TForm1::HiddenShortcutItem(const QEvent* event) const {
  const auto* key = static_cast<const QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  const QKeySequence pressed(QKeyCombination(modifiers, Qt::Key(key->key())));
  if (pressed == N3->shortcut()) return N3;
  if (pressed == N15->shortcut()) return N15;
  return nullptr;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Insert and Ctrl+Z belong to the menu even while the input field has the
  // focus: the field never claims them (so its own undo never runs), and a
  // key the menu did not take (its item is disabled, or the window system
  // has not made this window the active one) does only what the item does.
  if (watched == Edit1 &&
      (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
    if (QAction* item = HiddenShortcutItem(event)) {
      if (event->type() == QEvent::KeyPress && item->isEnabled()) item->trigger();
      event->ignore();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

Status TForm1::ReplyTurn() {
  TurnResult result;
  // A turn can fail after its reply, while writing the transcript to the
  // log: it has then still been made, and its result counts.
  const Status turn = conversation_.RunTurn(FromQt(Edit1->text()), &result);
  if (result.clear_input) Edit1->clear();
  if (result.farewell && !Timer4->isActive()) {
    farewell_from_pos_ = pos();
    farewell_from_size_ = size();
    reporter_.EndStreak(TickSource::kFarewell);
    // The user cannot resize the window, but the farewell can.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    Timer4->start();
  }
  return turn;
}

void TForm1::SpeedButton1Click() { reporter_.Report(ReplyTurn()); }

void TForm1::N3Click() { SpeedButton1Click(); }

void TForm1::SpeedButton2Click() { conversation_.UndoLastLine(); }

void TForm1::N15Click() { SpeedButton2Click(); }

void TForm1::N2Click() {
  conversation_.NewDialogue();
  Edit1->clear();
}

void TForm1::Timer2Timer() {
  bool remarked = false;
  const Status s = conversation_.IdleTick(&remarked);
  if (!s.ok()) {
    reporter_.ReportTick(TickSource::kIdleRemark, s);
  } else if (remarked) {
    reporter_.EndStreak(TickSource::kIdleRemark);
  }
}

// The mark comes first: a chosen item that was checked has just lost its
// mark, and the refresh that the service line brings must see the mode as
// chosen, so that choosing the active mode again leaves the exchange timer
// running on its schedule.
void TForm1::CpuUser1Click() {
  exchange_error_.clear();
  CheckOnly(CpuUser1, {CpuUser1, Cpu31});
  conversation_.ChooseCpuUser();
  ShowModeAndExchangeError();
  Refresh();
}

void TForm1::Cpu31Click() {
  exchange_error_.clear();
  CheckOnly(Cpu31, {CpuUser1, Cpu31});
  conversation_.ChooseCpuCpu();
  ShowModeAndExchangeError();
  Refresh();
}

void TForm1::ShowModeAndExchangeError() {
  QString text =
      Cpu31->isChecked() ? QStringLiteral("Режим Cpu\\Cpu") : QStringLiteral("Режим Cpu\\User");
  if (!exchange_error_.isEmpty()) text += QStringLiteral(" — ") + exchange_error_;
  StatusBar1->SetPanelText(2, text);
}

void TForm1::Timer6Timer() {
  // The exchange file is read from the path replies are written to, and
  // the interval is the editor's, read clamped. A read that fails changes
  // neither the buffer nor the interval. A failure of either step shows in
  // the status bar until a tick succeeds, and in a box once per streak.
  Status s = conversation_.ReadExchange();
  if (s.ok()) {
    if (Timer6->interval() != exchange_interval_) Timer6->setInterval(exchange_interval_);
    s = ReplyTurn();
  }
  if (!s.ok()) {
    exchange_error_ = ToQt(s.message());
    ShowModeAndExchangeError();
    reporter_.ReportTick(TickSource::kExchange, s);
    return;
  }
  if (!exchange_error_.isEmpty()) {
    exchange_error_.clear();
    ShowModeAndExchangeError();
  }
  reporter_.EndStreak(TickSource::kExchange);
}

void TForm1::N38Click() {
  SetRefreshOn(false);
  emit editorRequested();
}

}  // namespace sobesednik
