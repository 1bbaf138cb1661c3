// MainWindow: the commands, notifications and timers, one model call each,
// and showing the model: the controls, the requests, the timers.
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <string>

#include "platform/win32_utf16.h"
#include "window/colour_choices.h"
#include "window/win32/command_ids.h"
#include "window/win32/error_boxes.h"
#include "window/win32/main_window.h"

namespace sobesednik::win32 {
namespace {

COLORREF ColourRef(Rgb rgb) { return RGB(rgb.r, rgb.g, rgb.b); }

COLORREF ColourRef(const ShownColour& colour) {
  // "Светло-жёлтый" is the system's tooltip background.
  if (colour.source == ShownColour::Source::kToolTipBackground) return ::GetSysColor(COLOR_INFOBK);
  return ColourRef(colour.rgb);
}

// The item `index` of a colour menu numbered from `first`, if `id` is one.
bool InRange(int id, int first, size_t count, size_t* index) {
  if (id < first || id >= first + static_cast<int>(count)) return false;
  *index = static_cast<size_t>(id - first);
  return true;
}

std::wstring TextOf(HWND control) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

void Check(HMENU menu, int id, bool checked) {
  ::CheckMenuItem(menu, static_cast<UINT>(id),
                  MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void Enable(HMENU menu, int id, bool enabled) {
  ::EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

void MainWindow::Command(int id, int code, HWND control) {
  if (control == nullptr) {
    MenuCommand(id);  // a menu item (code 0) or an accelerator (code 1)
    return;
  }
  switch (id) {
    case kInputControl:
      if (code == EN_CHANGE) InputEdited();
      if (code == EN_SETFOCUS || code == EN_KILLFOCUS) model_.FocusChanged();
      break;
    case kDialogueViewControl:
      if (code == EN_SETFOCUS || code == EN_KILLFOCUS) model_.FocusChanged();
      break;
    case kUndoButtonControl:
    case kSayButtonControl:
      if (code == BN_CLICKED) {
        if (id == kSayButtonControl) {
          model_.Say();
        } else {
          model_.UndoLastLine();
        }
      } else if (code == BN_SETFOCUS || code == BN_KILLFOCUS) {
        model_.FocusChanged();
      }
      break;
    default:
      break;
  }
}

void MainWindow::MenuCommand(int id) {
  // A key whose item is disabled does what the item does: nothing.
  if ((id == kSayShortcutItem || id == kUndoShortcutItem) &&
      (::GetMenuState(menu_, static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED) != 0) {
    return;
  }
  size_t i = 0;
  switch (id) {
    case kNewDialogueItem:
      return model_.NewDialogue();
    case kSayShortcutItem:
      return model_.Say();
    case kExitItem:
      return model_.Exit();
    case kUndoShortcutItem:
      return model_.UndoLastLine();
    case kCpuUserItem:
      return model_.ChooseMode(DialogueMode::kCpuUser);
    case kCpuCpuItem:
      return model_.ChooseMode(DialogueMode::kCpuCpu);
    case kEditorItem:
      return model_.OpenEditor();
    default:
      break;
  }
  if (InRange(id, kViewBackgroundItems, ViewBackgroundItems().size(), &i)) {
    model_.ChooseViewBackground(ViewBackgroundItems()[i].choice);
  } else if (InRange(id, kWindowColourItems, WindowColourItems().size(), &i)) {
    model_.ChooseWindowColour(WindowColourItems()[i].choice);
  } else if (InRange(id, kUserColourItems, TextColourItems().size(), &i)) {
    model_.ChooseUserColour(TextColourItems()[i].choice);
  } else if (InRange(id, kCpuColourItems, TextColourItems().size(), &i)) {
    model_.ChooseCpuColour(TextColourItems()[i].choice);
  }
}

void MainWindow::Tick(MainTimer job) {
  // Each SetTimer stands for one tick; ArmTimers arms the next.
  const auto index = static_cast<size_t>(job);
  ::KillTimer(window_, index + 1);
  armed_for_[index].reset();
  switch (job) {
    case MainTimer::kRefresh:
      return model_.RefreshTick();
    case MainTimer::kIdleCount:
      return model_.IdleCountTick();
    case MainTimer::kStartupLoad:
      return model_.StartupLoadTick();
    case MainTimer::kFarewellShrink: {
      RECT rect;
      ::GetWindowRect(window_, &rect);
      return model_.FarewellShrinkTick(
          WindowRect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
    }
    case MainTimer::kViewBackground:
      return model_.ViewBackgroundTick();
    case MainTimer::kExchangeTick:
      return model_.ExchangeTick();
  }
}

void MainWindow::InputEdited() { model_.InputChanged(Utf8Of(TextOf(input_))); }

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
  ::SendMessageW(input_, EM_SETREADONLY, state.input_read_only ? TRUE : FALSE, 0);
  ::EnableWindow(say_button_, state.say_enabled ? TRUE : FALSE);
  Enable(menu_, kSayShortcutItem, state.say_shortcut_enabled);
  ::EnableWindow(undo_button_, state.undo_enabled ? TRUE : FALSE);
  Enable(menu_, kUndoShortcutItem, state.undo_shortcut_enabled);
  for (int i = 0; i < StatusBar::kPanels; ++i) {
    status_bar_->SetPanelText(i, state.panels[static_cast<size_t>(i)]);
  }
  for (size_t i = 0; i < ViewBackgroundItems().size(); ++i) {
    Check(menu_, kViewBackgroundItems + static_cast<int>(i),
          ViewBackgroundItems()[i].choice == state.view_background_checked);
  }
  for (size_t i = 0; i < TextColourItems().size(); ++i) {
    Check(menu_, kUserColourItems + static_cast<int>(i),
          state.user_colour_checked == TextColourItems()[i].choice);
    Check(menu_, kCpuColourItems + static_cast<int>(i),
          state.cpu_colour_checked == TextColourItems()[i].choice);
  }
  Check(menu_, kCpuUserItem, state.mode_checked == DialogueMode::kCpuUser);
  Check(menu_, kCpuCpuItem, state.mode_checked == DialogueMode::kCpuCpu);
  if (all || shown_->view_background != state.view_background) {
    dialogue_view_->SetBackground(ColourRef(state.view_background));
  }
  if (all || shown_->window_colour != state.window_colour) {
    window_colour_ = ColourRef(state.window_colour);
    ::DeleteObject(window_brush_);
    window_brush_ = ::CreateSolidBrush(window_colour_);
    ::InvalidateRect(window_, nullptr, TRUE);
    ::InvalidateRect(undo_button_, nullptr, TRUE);
    ::InvalidateRect(say_button_, nullptr, TRUE);
  }
  shown_ = state;
}

void MainWindow::CarryOutRequests() {
  MainWindowRequests requests = model_.TakeRequests();
  for (const ErrorBox& box : requests.boxes) {
    boxes_.Open(box, [this] { model_.ErrorBoxClosed(); });
  }
  if (requests.clear_input) ::SetWindowTextW(input_, L"");
  if (requests.show_window) Show();
  if (requests.place_window) {
    const WindowRect& place = *requests.place_window;
    ::SetWindowPos(window_, nullptr, place.x, place.y, place.width, place.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (requests.focus_input) FocusInput();
  if (requests.close_window) ::SendMessageW(window_, WM_CLOSE, 0, 0);
}

void MainWindow::ArmTimers() {
  for (size_t i = 0; i < kMainTimers; ++i) {
    const auto job = static_cast<MainTimer>(i);
    const std::optional<std::chrono::milliseconds> due = model_.NextDue(job);
    if (!due) {
      ::KillTimer(window_, i + 1);
    } else if (armed_for_[i] != due) {
      // USER_TIMER_MINIMUM (10 ms) is the shortest SetTimer waits.
      ::SetTimer(window_, i + 1, static_cast<UINT>(model_.TimeUntilDue(job).count()), nullptr);
    }
    armed_for_[i] = due;
  }
}

void MainWindow::FocusInput() {
  // A message box (which disables the window) or an open menu keeps the
  // focus while it is up; a window of another program keeps the focus it
  // has, and the window's activation brings the focus back.
  if (in_menu_ || !::IsWindowEnabled(window_) || !::IsWindowVisible(window_)) return;
  const HWND active = ::GetForegroundWindow();
  DWORD process = 0;
  if (active != nullptr) ::GetWindowThreadProcessId(active, &process);
  if (active != window_ && active != nullptr && process == ::GetCurrentProcessId()) {
    // Another window of the program gives way to this one.
    ::SetForegroundWindow(window_);
  }
  if (::GetActiveWindow() == window_ && ::GetFocus() != input_) ::SetFocus(input_);
}

}  // namespace sobesednik::win32
