// MainWindow: the main window of the conversation, a Qt view of
// MainWindowModel.
//
// A dialogue view, an input row with "Сказать" and "<", a status bar of three
// panels and the main menu. The window holds no rule of its own: each slot
// makes one call to the model, and after every change of the model the
// widgets show its state, the requests are carried out (boxes through
// ErrorBoxes, the focus, the farewell's places) and one single-shot timer
// per model timer is armed for the moment the model says it is due.
// Controls, menu items and timers carry names that say what they are
// ("input", "say", "exchangeTickTimer"), which the tests find them by.
#pragma once

#include <QColor>
#include <QSize>
#include <QWidget>
#include <array>
#include <chrono>
#include <optional>

#include "window/main_window_model.h"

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
  static constexpr QSize kClientSize{587, 361};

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
  void createActions();
  void createMenus();
  void createTimers();
  void createStatusBar();
  QMenu* createViewBackgroundMenu();
  QMenu* createWindowColourMenu();
  QMenu* createTextColourMenu(bool user);

  // Shows the model: its state, its requests and its timers. A change met
  // while showing one is shown after it.
  void ShowModel();
  void ShowState();
  void CarryOutRequests();
  void ArmTimers();
  // The input field takes the keyboard focus, unless a box or a menu has it.
  void FocusInput();
  // The hidden item (Insert or Ctrl+Z) whose shortcut is the key of `event`,
  // or null.
  QAction* HiddenShortcutItem(const QEvent* event) const;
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

  // Menu items the state marks or enables.
  QAction* new_dialogue_ = nullptr;
  QAction* say_shortcut_ = nullptr;  // a separator line carrying Insert
  QAction* exit_ = nullptr;
  QAction* undo_shortcut_ = nullptr;  // a separator line carrying Ctrl+Z
  std::array<QAction*, 3> view_background_items_{};
  std::array<QAction*, 6> user_colour_items_{};
  std::array<QAction*, 6> cpu_colour_items_{};
  QAction* cpu_user_ = nullptr;
  QAction* cpu_cpu_ = nullptr;
  QAction* editor_ = nullptr;

  // One single-shot timer per model timer, and the moment each is armed for.
  std::array<QTimer*, kMainTimers> timers_{};
  std::array<std::optional<std::chrono::milliseconds>, kMainTimers> armed_for_{};

  QMetaObject::Connection focus_watch_;  // focus changes anywhere in the program
  bool centred_ = false;
  bool showing_ = false;
  bool show_again_ = false;
  std::optional<MainWindowState> shown_;  // the state the widgets show
};

}  // namespace sobesednik
