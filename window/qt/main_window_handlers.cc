// MainWindow: showing the model (the widgets, the requests, the timers), the
// hidden shortcuts and the timers' slots.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>

#include "window/qt/dialogue_view_widget.h"
#include "window/qt/error_boxes.h"
#include "window/qt/main_window.h"
#include "window/qt/status_bar.h"

namespace sobesednik {
namespace {

QColor ToQColor(Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

QColor ToQColor(const ShownColour& colour) {
  // "Светло-жёлтый" is the platform's tooltip background.
  if (colour.source == ShownColour::Source::kToolTipBackground) {
    return QToolTip::palette().color(QPalette::ToolTipBase);
  }
  return ToQColor(colour.rgb);
}

}  // namespace

void MainWindow::RefreshTick() { model_.RefreshTick(); }
void MainWindow::IdleCountTick() { model_.IdleCountTick(); }
void MainWindow::StartupLoadTick() { model_.StartupLoadTick(); }
void MainWindow::FarewellShrinkTick() {
  model_.FarewellShrinkTick(Box{x(), y(), width(), height()});
}
void MainWindow::ViewBackgroundTick() { model_.ViewBackgroundTick(); }
void MainWindow::ExchangeTick() { model_.ExchangeTick(); }

void MainWindow::ShowModel() {
  show_loop_.Run([this] {
    ShowState();
    CarryOutRequests();
    ArmTimers();
  });
}

void MainWindow::ShowState() {
  const MainWindowState& state = model_.state();
  const bool all = !shown_.has_value();
  input_->setReadOnly(state.input_read_only);
  say_button_->setEnabled(model_.ControlEnabled(MainControl::kSayButton));
  undo_button_->setEnabled(model_.ControlEnabled(MainControl::kUndoButton));
  for (int i = 0; i < StatusBar::kPanels; ++i) {
    status_bar_->SetPanelText(i, QString::fromStdString(state.panels[static_cast<size_t>(i)]));
  }
  // Check marks are set every time: a checkable item has toggled its own
  // mark before the model was told of it.
  for (const auto& [action, entry] : items_) {
    action->setEnabled(model_.ItemEnabled(*entry));
    if (entry->checkable) action->setChecked(model_.ItemChecked(*entry));
  }
  if (all || shown_->view_background != state.view_background) {
    dialogue_view_->SetBackground(ToQColor(state.view_background));
  }
  if (all || shown_->window_colour != state.window_colour) {
    SetWindowColour(ToQColor(state.window_colour));
  }
  if (!all && shown_->resizable != state.resizable && state.resizable) {
    // The user cannot resize the window, but the farewell can.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  shown_ = state;
}

void MainWindow::CarryOutRequests() {
  MainWindowRequests requests = model_.TakeRequests();
  for (const ErrorBox& box : requests.boxes) {
    boxes_.Open(box, [this] { model_.ErrorBoxClosed(); });
  }
  if (requests.clear_input) input_->clear();
  if (requests.show_window) show();
  if (requests.place_window) {
    const Box& place = *requests.place_window;
    move(place.x, place.y);
    if (model_.state().resizable) {
      resize(place.width, place.height);
    } else {
      setFixedSize(place.width, place.height);
    }
  }
  if (requests.focus) FocusControl(*requests.focus);
  if (requests.close_window) close();
}

void MainWindow::ArmTimers() {
  for (int i = 0; i < kMainTimers; ++i) {
    const auto job = static_cast<MainTimer>(i);
    const std::optional<std::chrono::milliseconds> due = model_.NextDue(job);
    QTimer* timer = timers_[i];
    if (!due) {
      timer->stop();
    } else if (!timer->isActive() || armed_for_[i] != due) {
      timer->start(model_.TimeUntilDue(job));
    }
    armed_for_[i] = due;
  }
}

QWidget* MainWindow::WidgetOf(MainControl control) const {
  switch (control) {
    case MainControl::kViewFrame:
      return view_frame_;
    case MainControl::kDialogueView:
      return dialogue_view_;
    case MainControl::kInputFrame:
      return input_frame_;
    case MainControl::kInput:
      return input_;
    case MainControl::kUndoButton:
      return undo_button_;
    case MainControl::kSayButton:
      return say_button_;
    case MainControl::kStatusBar:
      return status_bar_;
  }
  return nullptr;
}

std::optional<MainControl> MainWindow::FocusedControl() const {
  const QWidget* focused = QApplication::focusWidget();
  if (focused == nullptr || focused->window() != this) return std::nullopt;
  for (size_t i = 0; i < kMainControls; ++i) {
    const auto control = static_cast<MainControl>(i);
    if (WidgetOf(control) == focused) return control;
  }
  return std::nullopt;
}

void MainWindow::FocusControl(MainControl control) {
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
  QWidget* widget = WidgetOf(control);
  if (!widget->hasFocus())
    widget->setFocus(control == MainControl::kInput ? Qt::OtherFocusReason : Qt::TabFocusReason);
}

namespace {

// The key of `event` as the window's key table names it.
KeyPress PressOf(const QKeyEvent& event) {
  KeyPress press;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  press.ctrl = (modifiers & Qt::ControlModifier) != 0;
  press.shift = (modifiers & Qt::ShiftModifier) != 0;
  press.alt = (modifiers & Qt::AltModifier) != 0;
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      press.key = Key::kEnter;
      break;
    case Qt::Key_Insert:
      press.key = Key::kInsert;
      break;
    case Qt::Key_Tab:
      press.key = Key::kTab;
      break;
    case Qt::Key_Backtab:  // Shift+Tab
      press.key = Key::kTab;
      press.shift = true;
      break;
    case Qt::Key_Escape:
      press.key = Key::kEscape;
      break;
    case Qt::Key_Z:
      press.key = Key::kZ;
      break;
    default:
      // A key that types a printable character.
      if (!event.text().isEmpty() && event.text().at(0).isPrint()) press.key = Key::kCharacter;
      break;
  }
  return press;
}

}  // namespace

bool MainWindow::KeyOnControl(MainControl control, QEvent* event) {
  auto* key = static_cast<QKeyEvent*>(event);
  const KeyPress press = PressOf(*key);
  if (event->type() == QEvent::ShortcutOverride) {
    // The window's keys are the table's even where a menu item has them as
    // its shortcut: the control claims them, and its key press comes here.
    if (ActionOfKey(press, control) == KeyAction::kControls) return false;
    event->accept();
    return true;
  }
  switch (model_.KeyPressed(press, control)) {
    case MainWindowModel::KeyTaken::kNo:
      return false;
    case MainWindowModel::KeyTaken::kYes:
      return true;
    case MainWindowModel::KeyTaken::kByInput:
      // The model has given the field the focus; the field types the key.
      QApplication::sendEvent(input_, event);
      return true;
  }
  return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    for (size_t i = 0; i < kMainControls; ++i) {
      const auto control = static_cast<MainControl>(i);
      if (WidgetOf(control) == watched) return KeyOnControl(control, event);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::SetWindowColour(const QColor& colour) {
  QPalette p = palette();
  p.setColor(QPalette::Window, colour);
  setPalette(p);
}

}  // namespace sobesednik
