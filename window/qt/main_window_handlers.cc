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
  model_.FarewellShrinkTick(WindowRect{x(), y(), width(), height()});
}
void MainWindow::ViewBackgroundTick() { model_.ViewBackgroundTick(); }
void MainWindow::ExchangeTick() { model_.ExchangeTick(); }

void MainWindow::ShowModel() {
  if (showing_) {
    show_again_ = true;
    return;
  }
  showing_ = true;
  do {
    show_again_ = false;
    ShowState();
    CarryOutRequests();
    ArmTimers();
  } while (show_again_);
  showing_ = false;
}

void MainWindow::ShowState() {
  const MainWindowState& state = model_.state();
  const bool all = !shown_.has_value();
  input_->setReadOnly(state.input_read_only);
  say_button_->setEnabled(state.say_enabled);
  say_shortcut_->setEnabled(state.say_shortcut_enabled);
  undo_button_->setEnabled(state.undo_enabled);
  undo_shortcut_->setEnabled(state.undo_shortcut_enabled);
  for (int i = 0; i < StatusBar::kPanels; ++i) {
    status_bar_->SetPanelText(i, QString::fromStdString(state.panels[i]));
  }
  // Check marks are set every time: a checkable item has toggled its own
  // mark before the model was told of it.
  for (size_t i = 0; i < view_background_items_.size(); ++i) {
    view_background_items_[i]->setChecked(ViewBackgroundItems()[i].choice ==
                                          state.view_background_checked);
  }
  for (size_t i = 0; i < user_colour_items_.size(); ++i) {
    user_colour_items_[i]->setChecked(state.user_colour_checked == TextColourItems()[i].choice);
    cpu_colour_items_[i]->setChecked(state.cpu_colour_checked == TextColourItems()[i].choice);
  }
  cpu_user_->setChecked(state.mode_checked == DialogueMode::kCpuUser);
  cpu_cpu_->setChecked(state.mode_checked == DialogueMode::kCpuCpu);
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
    const WindowRect& place = *requests.place_window;
    move(place.x, place.y);
    if (model_.state().resizable) {
      resize(place.width, place.height);
    } else {
      setFixedSize(place.width, place.height);
    }
  }
  if (requests.focus_input) FocusInput();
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

void MainWindow::FocusInput() {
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
  if (!input_->hasFocus()) input_->setFocus(Qt::OtherFocusReason);
}

QAction* MainWindow::HiddenShortcutItem(const QEvent* event) const {
  const auto* key = static_cast<const QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  const QKeySequence pressed(QKeyCombination(modifiers, Qt::Key(key->key())));
  if (pressed == say_shortcut_->shortcut()) return say_shortcut_;
  if (pressed == undo_shortcut_->shortcut()) return undo_shortcut_;
  return nullptr;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Insert and Ctrl+Z belong to the menu even while the input field has the
  // focus: the field never claims them (so its own undo never runs), and a
  // key the menu did not take (its item is disabled, or the window system
  // has not made this window the active one) does only what the item does.
  if (watched == input_ &&
      (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
    if (QAction* item = HiddenShortcutItem(event)) {
      if (event->type() == QEvent::KeyPress && item->isEnabled()) item->trigger();
      event->ignore();
      return true;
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
