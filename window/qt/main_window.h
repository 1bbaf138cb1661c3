// MainWindow: the main window of the conversation, a Qt view of
// MainWindowModel.
//
// A dialogue view, an input row with "Сказать" and "<", a status bar of three
// panels and the main menu. The window holds no rule of its own: each slot
// makes one call to the model, and after every change of the model the
// widgets show its state, the requests are carried out (boxes through
// ErrorBoxes, the focus, the farewell's places) and one single-shot timer
// per model timer is armed for the moment the model says it is due. The
// title, the controls' places, tooltips, names and focus, and the menu tree
// are the shared tables' (window/layouts.h, window/main_menu.h); the keys
// pressed on the controls go to the model's key table. Controls, menu items
// and timers carry names that say what they are ("input", "say",
// "exchangeTickTimer"), which the tests find them by.
#pragma once

#include <QColor>
#include <QSize>
#include <QWidget>
#include <array>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "window/main_window_model.h"
#include "window/show_loop.h"

class QAction;
class QEvent;
class QFrame;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTimer;
class QToolButton;

namespace sobesednik {

class DialogueViewWidget;
class ErrorBoxes;
class StatusBar;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // The window over `model`; boxes open through `boxes`. Both must outlive
  // the window.
  MainWindow(MainWindowModel& model, ErrorBoxes& boxes, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The size of the area below the menu bar.
  static constexpr QSize kClientSize{kMainClientSize.width, kMainClientSize.height};

  MainWindowModel& model() { return model_; }

 public slots:
  // The timers' ticks, one model call each.
  void RefreshTick();
  void IdleCountTick();
  void StartupLoadTick();
  void FarewellShrinkTick();
  void ViewBackgroundTick();
  void ExchangeTick();

 signals:
  // The window was closed: the program is to end.
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createControls();
  void createMenus();
  void createTimers();
  void createStatusBar();
  // Gives `widget` the name, place, tooltip, accessible name and focus the
  // layout has for `control`.
  void Lay(QWidget* widget, MainControl control);
  // Adds `entries` of the menu tree to `menu`.
  void AddEntries(QMenu* menu, const std::vector<MenuEntry>& entries);

  // Shows the model: its state, its requests and its timers. A change met
  // while showing one is shown after it.
  void ShowModel();
  void ShowState();
  void CarryOutRequests();
  void ArmTimers();
  // `control` takes the keyboard focus, unless a box or a menu has it.
  void FocusControl(MainControl control);
  QWidget* WidgetOf(MainControl control) const;
  // The control of this window that has the keyboard focus, if any.
  std::optional<MainControl> FocusedControl() const;
  // A key pressed on `control`: true when the window's key table takes it.
  bool KeyOnControl(MainControl control, QEvent* event);
  void SetWindowColour(const QColor& colour);

  MainWindowModel& model_;
  ErrorBoxes& boxes_;

  QMenuBar* menu_bar_ = nullptr;
  QWidget* client_ = nullptr;  // everything below the menu bar
  QFrame* view_frame_ = nullptr;
  DialogueViewWidget* dialogue_view_ = nullptr;
  QFrame* input_frame_ = nullptr;
  QLineEdit* input_ = nullptr;
  QToolButton* undo_button_ = nullptr;
  QToolButton* say_button_ = nullptr;
  StatusBar* status_bar_ = nullptr;

  // Every item of the menu tree, with its entry, for the state's marks and
  // enabled states.
  std::vector<std::pair<QAction*, const MenuEntry*>> items_;

  // One single-shot timer per model timer, and the moment each is armed for.
  std::array<QTimer*, kMainTimers> timers_{};
  std::array<std::optional<std::chrono::milliseconds>, kMainTimers> armed_for_{};

  QMetaObject::Connection focus_watch_;  // focus changes anywhere in the program
  bool centred_ = false;
  ShowLoop show_loop_;
  std::optional<MainWindowState> shown_;  // the state the widgets show
};

}  // namespace sobesednik
