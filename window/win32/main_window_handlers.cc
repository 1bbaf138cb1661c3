// MainWindow: the commands, notifications and timers, one model call each,
// and showing the model: the controls, the requests, the timers.
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>
#include <richedit.h>

#include <string>
#include <vector>

#include "platform/win32_utf16.h"
#include "window/colour_choices.h"
#include "window/main_menu.h"
#include "window/win32/command_ids.h"
#include "window/win32/error_boxes.h"
#include "window/win32/main_window.h"

namespace sobesednik::win32 {
namespace {

COLORREF ColourRef(Rgb rgb) { return RGB(rgb.r, rgb.g, rgb.b); }

// A tooltip-background source ignores `rgb` and reads the system colour on each call, so it
// follows the current theme; every other source converts its stored RGB.
COLORREF ColourRef(const ShownColour& colour) {
  // "Светло-жёлтый" is the system's tooltip background.
  if (colour.source == ShownColour::Source::kToolTipBackground) return ::GetSysColor(COLOR_INFOBK);
  return ColourRef(colour.rgb);
}

// The entry of the menu tree numbered `id`, or null.
const MenuEntry* EntryOf(const std::vector<MenuEntry>& entries, int id) {
  for (const MenuEntry& entry : entries) {
    if (ItemIdOf(entry) == id) return &entry;
    if (const MenuEntry* found = EntryOf(entry.entries, id)) return found;
  }
  return nullptr;
}

// Calls `each` for every numbered entry of the menu tree.
template <typename Each>
void ForEachItem(const std::vector<MenuEntry>& entries, const Each& each) {
  for (const MenuEntry& entry : entries) {
    // An entry numbered 0 is not passed to `each`, but its sub-entries are still walked.
    if (ItemIdOf(entry) != 0) each(entry);
    ForEachItem(entry.entries, each);
  }
}

// The key of a WM_KEYDOWN or WM_CHAR as the window's key table names it.
KeyPress PressOf(const MSG& message) {
  KeyPress press;
  // GetKeyState reports the modifiers as of the message being read, not as of now; a pressed key
  // has its high bit set, so the SHORT is negative.
  press.ctrl = ::GetKeyState(VK_CONTROL) < 0;
  press.shift = ::GetKeyState(VK_SHIFT) < 0;
  press.alt = ::GetKeyState(VK_MENU) < 0;
  if (message.message == WM_CHAR) {
    // Control characters below space and DEL keep the default key. For example, Ctrl+Z's WM_CHAR
    // of 0x1A is not a character.
    if (message.wParam >= L' ' && message.wParam != 0x7F) press.key = Key::kCharacter;
    return press;
  }
  // Only these five virtual keys are named; any other WM_KEYDOWN keeps the default key.
  switch (message.wParam) {
    case VK_RETURN:
      press.key = Key::kEnter;
      break;
    case VK_INSERT:
      press.key = Key::kInsert;
      break;
    case VK_TAB:
      press.key = Key::kTab;
      break;
    case VK_ESCAPE:
      press.key = Key::kEscape;
      break;
    case 'Z':
      press.key = Key::kZ;
      break;
    default:
      break;
  }
  return press;
}

std::wstring TextOf(HWND control) {
  // The +1 leaves room for the terminating null. GetWindowTextW returns the count copied without
  // it, and resize trims the buffer to that count.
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
  // A null control handle means the command came from a menu item or an accelerator rather than a
  // child control.
  if (control == nullptr) {
    MenuCommand(id);  // a menu item (code 0) or an accelerator (code 1)
    return;
  }
  switch (id) {
    case kInputControl:
      if (code == EN_CHANGE) InputEdited();
      // FocusedControl asks GetFocus, so on EN_KILLFOCUS the model learns the control that now has
      // the focus, or nullopt.
      if (code == EN_SETFOCUS || code == EN_KILLFOCUS) model_.FocusChanged(FocusedControl());
      break;
    case kDialogueViewControl:
      if (code == EN_SETFOCUS || code == EN_KILLFOCUS) model_.FocusChanged(FocusedControl());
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
        model_.FocusChanged(FocusedControl());
      }
      break;
    default:
      break;
  }
}

// Copy and Select All act on the view directly and never reach the model. Every other id must be
// in the menu tree and not greyed.
void MainWindow::MenuCommand(int id) {
  switch (id) {
    case kCopyItem:
      ::SendMessageW(dialogue_view_->handle(), WM_COPY, 0, 0);
      return;
    case kSelectAllItem:
      ::SendMessageW(dialogue_view_->handle(), EM_SETSEL, 0, -1);
      return;
    default:
      break;
  }
  // An item that is disabled does nothing.
  const MenuEntry* entry = EntryOf(MainMenu(), id);
  // A command that arrives after ShowState has greyed its item is dropped here, whatever path sent
  // it.
  if (entry == nullptr ||
      (::GetMenuState(menu_, static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED) != 0) {
    return;
  }
  model_.Choose(*entry);
}

void MainWindow::ViewContextMenu(POINT at) {
  const HWND view = dialogue_view_->handle();
  if (at.x == -1 && at.y == -1) {
    // From the keyboard: at the view's top left corner.
    at = POINT{0, 0};
    ::ClientToScreen(view, &at);
  }
  CHARRANGE selection{};
  ::SendMessageW(view, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  HMENU menu = ::CreatePopupMenu();
  // Copy is greyed for an empty selection. For example, a caret at 5 gives {5, 5}, and 5 > 5 is
  // false.
  const UINT copy = selection.cpMax > selection.cpMin ? MF_ENABLED : MF_GRAYED;
  ::AppendMenuW(menu, MF_STRING | copy, kCopyItem, L"Копировать");
  ::AppendMenuW(menu, MF_STRING, kSelectAllItem, L"Выделить всё");
  // TPM_RETURNCMD returns the chosen id, or 0 when dismissed, instead of posting WM_COMMAND. The
  // menu is destroyed before the choice is acted on.
  const int chosen = static_cast<int>(::TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, window_, nullptr));
  ::DestroyMenu(menu);
  if (chosen != 0) MenuCommand(chosen);
}

std::optional<MainControl> MainWindow::FocusedControl() const {
  const HWND focused = ::GetFocus();
  if (focused == nullptr) return std::nullopt;
  // A focus in another window, or on a child outside the layout, gives nullopt.
  for (size_t i = 0; i < kMainControls; ++i) {
    const auto control = static_cast<MainControl>(i);
    if (HandleOf(control) == focused) return control;
  }
  return std::nullopt;
}

// A message matches a control only if its hwnd is that control's handle. Keys on any other window
// are left to the loop.
bool MainWindow::TakeKey(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_CHAR) return false;
  std::optional<MainControl> control;
  for (size_t i = 0; i < kMainControls && !control; ++i) {
    const auto c = static_cast<MainControl>(i);
    // The null check keeps a thread message, whose hwnd is null, from matching a control that was
    // never created.
    if (HandleOf(c) != nullptr && HandleOf(c) == message.hwnd) control = c;
  }
  if (!control) return false;
  const KeyPress press = PressOf(message);
  // Keys that type go to the table as characters, the others as keys.
  if ((message.message == WM_CHAR) != (press.key == Key::kCharacter)) return false;
  switch (model_.KeyPressed(press, *control)) {
    case MainWindowModel::KeyTaken::kNo:
      return false;
    case MainWindowModel::KeyTaken::kYes:
      return true;
    case MainWindowModel::KeyTaken::kByInput:
      // The model has given the field the focus; the field types the key.
      ::SendMessageW(input_, WM_CHAR, message.wParam, message.lParam);
      return true;
  }
  return false;
}

// Timer ids are the job's index plus one, matching ArmTimers.
void MainWindow::Tick(MainTimer job) {
  // Each SetTimer stands for one tick; ArmTimers arms the next.
  const auto index = static_cast<size_t>(job);
  ::KillTimer(window_, index + 1);
  // Resetting the armed moment makes ArmTimers arm again, even when NextDue still returns the
  // moment that just fired.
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
      // The screen rectangle becomes x, y, width, height. For example, {100, 50, 740, 530} becomes
      // Box{100, 50, 640, 480}.
      return model_.FarewellShrinkTick(
          Box{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
    }
    case MainTimer::kViewBackground:
      return model_.ViewBackgroundTick();
    case MainTimer::kExchangeTick:
      return model_.ExchangeTick();
  }
}

// The model is given the field's whole text as UTF-8, not the edit that was made.
void MainWindow::InputEdited() { model_.InputChanged(Utf8Of(TextOf(input_))); }

void MainWindow::ShowModel() {
  // The controls are brought up to date before the requests are carried out. The timers are armed
  // last, from NextDue as it stands after the requests.
  show_loop_.Run([this] {
    ShowState();
    CarryOutRequests();
    ArmTimers();
  });
}

void MainWindow::ShowState() {
  const MainWindowState& state = model_.state();
  // Before the first pass nothing is shown, so the view background and the window brush are set
  // unconditionally. The panels and menu items are set on every pass.
  const bool all = !shown_.has_value();
  ::SendMessageW(input_, EM_SETREADONLY, state.input_read_only ? TRUE : FALSE, 0);
  ::EnableWindow(say_button_, model_.ControlEnabled(MainControl::kSayButton) ? TRUE : FALSE);
  ::EnableWindow(undo_button_, model_.ControlEnabled(MainControl::kUndoButton) ? TRUE : FALSE);
  for (int i = 0; i < StatusBar::kPanels; ++i) {
    status_bar_->SetPanelText(i, state.panels[static_cast<size_t>(i)]);
  }
  ForEachItem(MainMenu(), [&](const MenuEntry& entry) {
    Enable(menu_, ItemIdOf(entry), model_.ItemEnabled(entry));
    if (entry.checkable) Check(menu_, ItemIdOf(entry), model_.ItemChecked(entry));
  });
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
  // The copy is what the next pass compares against.
  shown_ = state;
}

void MainWindow::CarryOutRequests() {
  MainWindowRequests requests = model_.TakeRequests();
  for (const ErrorBox& box : requests.boxes) {
    // Each box reports its closing to the model through ErrorBoxClosed.
    boxes_.Open(box, [this] { model_.ErrorBoxClosed(); });
  }
  if (requests.clear_input) ::SetWindowTextW(input_, L"");
  if (requests.show_window) Show();
  if (requests.place_window) {
    const Box& place = *requests.place_window;
    ::SetWindowPos(window_, nullptr, place.x, place.y, place.width, place.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (requests.focus) FocusControl(*requests.focus);
  // WM_CLOSE is sent, not posted, so the window closes before this returns. It comes last, after
  // every other request.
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

void MainWindow::FocusControl(MainControl control) {
  // A message box (which disables the window) or an open menu keeps the
  // focus while it is up; a window of another program keeps the focus it
  // has, and the window's activation brings the focus back.
  if (in_menu_ || !::IsWindowEnabled(window_) || !::IsWindowVisible(window_)) return;
  const HWND active = ::GetForegroundWindow();
  DWORD process = 0;
  if (active != nullptr) ::GetWindowThreadProcessId(active, &process);
  // Only a window of this process is made to give way; a window of another program keeps the
  // foreground.
  if (active != window_ && active != nullptr && process == ::GetCurrentProcessId()) {
    // Another window of the program gives way to this one.
    ::SetForegroundWindow(window_);
  }
  const HWND target = HandleOf(control);
  // Skipping SetFocus on a target that already has the focus avoids a kill-and-set pair that would
  // call FocusChanged again.
  if (::GetActiveWindow() == window_ && target != nullptr && ::GetFocus() != target) {
    ::SetFocus(target);
  }
}

}  // namespace sobesednik::win32
