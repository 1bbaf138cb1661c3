// MainWindow: the main window of the conversation, a native Win32 view of
// MainWindowModel.
//
// A RichEdit dialogue view, an input row with "Сказать" and "<", a status bar
// of three panels and the main menu. The window holds no rule of its own:
// each command, notification, key and timer message makes one call to the
// model, and after every change of the model the controls show its state,
// the requests are carried out (boxes through ErrorBoxes, the focus, the
// farewell's places) and one SetTimer per model timer is armed for the
// moment the model says it is due. The title, the controls' places,
// tooltips, names and focus, and the menu tree are the shared tables'
// (window/layouts.h, window/main_menu.h); the keys pressed on the controls
// go to the model's key table (TakeKey, from the message loop).
#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "window/main_window_model.h"
#include "window/show_loop.h"
#include "window/win32/accessible_names.h"
#include "window/win32/dialogue_view_control.h"
#include "window/win32/status_bar.h"

namespace sobesednik::win32 {

class ErrorBoxes;

class MainWindow {
 public:
  // The size of the client area (below the menu bar) at 96 DPI.
  static constexpr SIZE kClientSize{kMainClientSize.width, kMainClientSize.height};

  // The hidden window over `model`; boxes open through `boxes`; `closed`
  // runs when the window closes (its close box, or the model's exit). The
  // models must outlive the window; msftedit.dll must be loaded and the
  // common controls initialised. When the window cannot be created,
  // handle() is null.
  MainWindow(MainWindowModel& model, ErrorBoxes& boxes, std::function<void()> closed = {});
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND handle() const { return window_; }
  // Shows the window, centred on its monitor the first time.
  void Show();
  // A message of the message loop, before it is translated and sent: true
  // when it is a key on one of the window's controls that the window's key
  // table has taken, and so is not to be sent on.
  bool TakeKey(const MSG& message);

  // The controls and the menu, as the tests read them.
  HWND input() const { return input_; }
  HWND say_button() const { return say_button_; }
  HWND undo_button() const { return undo_button_; }
  // The control of the layout `control` is, or null.
  HWND HandleOf(MainControl control) const;
  const DialogueViewControl& dialogue_view() const { return *dialogue_view_; }
  const StatusBar& status_bar() const { return *status_bar_; }
  HMENU menu() const { return menu_; }
  // The colour the window's client area is painted in.
  COLORREF window_colour() const { return window_colour_; }
  // The timer of `job` is armed.
  bool timer_armed(MainTimer job) const { return armed_for_[static_cast<size_t>(job)].has_value(); }
  // The screen readers' services have taken the controls' names.
  bool controls_named() const { return controls_named_; }
  // The window has been closed.
  bool closed() const { return closed_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);

  // Building (main_window.cc).
  void CreateControls();
  void CreateMenus();
  void LayOut();
  void SetDpi(UINT dpi);

  // Handlers (main_window_handlers.cc): one model call each.
  void Command(int id, int code, HWND control);
  void MenuCommand(int id);
  // The control of this window that has the keyboard focus, if any.
  std::optional<MainControl> FocusedControl() const;
  // The dialogue view's context menu at `at` (screen coordinates; -1, -1
  // from the keyboard): "Копировать" and "Выделить всё".
  void ViewContextMenu(POINT at);
  void Tick(MainTimer job);
  void InputEdited();

  // Showing the model (main_window_handlers.cc). A change met while showing
  // one is shown after it.
  void ShowModel();
  void ShowState();
  void CarryOutRequests();
  void ArmTimers();
  // `control` takes the keyboard focus, unless a box or a menu has it or
  // another program is in front.
  void FocusControl(MainControl control);
  void Paint();
  HBRUSH ControlColours(HDC dc, HWND control);

  MainWindowModel& model_;
  ErrorBoxes& boxes_;
  std::function<void()> on_closed_;

  HWND window_ = nullptr;
  HMENU menu_ = nullptr;
  HWND input_ = nullptr;
  HWND undo_button_ = nullptr;
  HWND say_button_ = nullptr;
  HWND tooltips_ = nullptr;
  AccessibleNames accessible_names_;
  bool controls_named_ = true;
  std::unique_ptr<DialogueViewControl> dialogue_view_;
  std::unique_ptr<StatusBar> status_bar_;
  HFONT font_ = nullptr;
  HBRUSH input_brush_ = nullptr;
  HBRUSH window_brush_ = nullptr;
  COLORREF window_colour_ = 0;
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;

  // The moment each model timer's SetTimer is armed for.
  std::array<std::optional<std::chrono::milliseconds>, kMainTimers> armed_for_{};

  bool centred_ = false;
  ShowLoop show_loop_;
  bool in_menu_ = false;  // a menu of the window is open
  bool closed_ = false;
  std::optional<MainWindowState> shown_;  // the state the controls show
};

}  // namespace sobesednik::win32
