// Win32WindowFixture: the Win32 main window and its exchange editor, their
// models joined as the program joins them, over an in-memory knowledge
// folder, with error boxes that record their messages instead of opening.
// The models' timers read a fake steady clock: a test moves it and sends
// the window the WM_TIMER its SetTimer would bring, so no test waits for a
// timer. The windows are driven through their messages (characters typed
// into a field, WM_COMMAND from a button or a menu item, a key through the
// accelerator table) and read back through their controls.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types they use.
#include <commctrl.h>
#include <richedit.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/conversation.h"
#include "knowledge/knowledge_folder.h"
#include "platform/win32_utf16.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/fake_knowledge.h"
#include "window/exchange_editor_model.h"
#include "window/main_window_model.h"
#include "window/win32/command_ids.h"
#include "window/win32/error_boxes.h"
#include "window/win32/exchange_editor.h"
#include "window/win32/main_window.h"

namespace sobesednik::win32 {

using std::chrono::milliseconds;

// The RichEdit control and the common controls, loaded once for the tests.
inline void LoadControls() {
  static const bool loaded = [] {
    INITCOMMONCONTROLSEX controls{sizeof(controls),
                                  ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    return ::LoadLibraryW(L"msftedit.dll") != nullptr;
  }();
  ASSERT_TRUE(loaded);
}

// The text of a window or control, UTF-8.
inline std::string TextOf(HWND control) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return Utf8Of(text);
}

// Whether menu item `id` of `menu` is checked, or grayed.
inline bool Checked(HMENU menu, int id) {
  return (::GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) != 0;
}
inline bool Grayed(HMENU menu, int id) {
  return (::GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// The background a RichEdit control draws: EM_SETBKGNDCOLOR answers with the
// one it had, which is then put back.
inline COLORREF RichEditBackground(HWND control) {
  const auto had =
      static_cast<COLORREF>(::SendMessageW(control, EM_SETBKGNDCOLOR, 0, RGB(1, 2, 3)));
  ::SendMessageW(control, EM_SETBKGNDCOLOR, 0, had);
  return had;
}

class Win32WindowFixture : public ::testing::Test {
 protected:
  Win32WindowFixture() {
    PutDefaultKnowledge(fs);
    clock.now = SeedForDieRoll(2);  // no long-phrase reply
  }

  ~Win32WindowFixture() override {
    // Keys held down by a test go up again for the next.
    BYTE keys[256] = {};
    ::SetKeyboardState(keys);
  }

  // Creates the models and the windows, and shows the main window; a test
  // may change the knowledge before.
  void Create() {
    LoadControls();
    model = std::make_unique<MainWindowModel>(conversation, timers);
    editor_model = std::make_unique<ExchangeEditorModel>(clock, timers);
    JoinExchangeEditor(*model, *editor_model, conversation);
    window = std::make_unique<MainWindow>(*model, boxes, [this] { ++closes; });
    ASSERT_NE(window->handle(), nullptr);
    editor = std::make_unique<ExchangeEditor>(*editor_model);
    ASSERT_NE(editor->handle(), nullptr);
    window->Show();
  }

  // Creates everything and runs the start-up load.
  void CreateLoaded() {
    Create();
    Tick(MainTimer::kStartupLoad);
    ASSERT_TRUE(model->state().loaded);
  }

  // Moves the steady clock to the moment `job` is due and sends the
  // window's WM_TIMER for it, as its SetTimer would.
  void Tick(MainTimer job) {
    if (const std::optional<milliseconds> due = model->NextDue(job); due && *due > timers.steady) {
      timers.steady = *due;
    }
    ::SendMessageW(window->handle(), WM_TIMER, static_cast<WPARAM>(job) + 1, 0);
  }

  // Types `text` into `field` character by character (WM_CHAR).
  static void Type(HWND field, const std::string& text) {
    for (const wchar_t c : Utf16Of(text)) ::SendMessageW(field, WM_CHAR, c, 0);
  }

  // Pastes `text` into `field` where its caret is (EM_REPLACESEL, as the
  // field's own paste does).
  static void Paste(HWND field, const std::string& text) {
    const std::wstring wide = Utf16Of(text);
    ::SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
  }

  // Presses `key` (with Ctrl when `control`, Shift when `shift`) on `target`
  // (the input field when null), as the message loop has it: the window's
  // key table first, then the control; returns whether the table took it.
  bool PressKey(WORD key, bool control = false, HWND target = nullptr, bool shift = false) {
    BYTE keys[256] = {};
    if (control) keys[VK_CONTROL] = 0x80;
    if (shift) keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    MSG message{target != nullptr ? target : window->input(), WM_KEYDOWN, key, 1, 0, {0, 0}};
    const bool taken = window->TakeKey(message);
    if (!taken) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
      // The character TranslateMessage posted, through the loop too.
      MSG typed;
      while (::PeekMessageW(&typed, message.hwnd, WM_CHAR, WM_CHAR, PM_REMOVE)) {
        if (!window->TakeKey(typed)) ::DispatchMessageW(&typed);
      }
    }
    keys[VK_CONTROL] = 0;
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
    return taken;
  }

  // Types `text` into the input field and presses Insert.
  void Say(const std::string& text) {
    Type(window->input(), text);
    PressKey(VK_INSERT);
  }

  // A menu item chosen, or a control's notification, as WM_COMMAND brings it.
  void Choose(int item) { ::SendMessageW(window->handle(), WM_COMMAND, MAKEWPARAM(item, 0), 0); }
  void Click(HWND button) {
    ::SendMessageW(::GetParent(button), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
  }

  // The lines the dialogue view shows, and the engine's.
  std::vector<std::string> Shown() const {
    std::vector<std::string> lines;
    for (int i = 0; i < window->dialogue_view().LineCount(); ++i) {
      lines.push_back(window->dialogue_view().LineText(i));
    }
    return lines;
  }
  std::string Panel(int index) const { return window->status_bar().PanelText(index); }

  // The entries of a knowledge file, in UTF-8.
  std::vector<std::string> FileLines(const std::string& file) {
    LineList list;
    if (!folder.Load("Base\\" + file, &list).ok()) return {"<unreadable>"};
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(Utf(std::string(list.Entry(i))));
    return lines;
  }

  FakeFileSystem fs;
  FakeClock clock;   // the conversation's clock and the editor's draws
  FakeClock timers;  // the windows' timers
  KnowledgeFolder folder{fs, "root"};
  Conversation conversation{folder, clock};
  // The boxes' messages and details, in order; with keep_boxes_open they
  // stay open, holding off the boxes of ticks, until CloseBoxes.
  std::vector<std::string> messages;
  std::vector<std::string> details;
  bool keep_boxes_open = false;
  std::vector<std::function<void()>> open_boxes;
  void CloseBoxes() {
    std::vector<std::function<void()>> closing;
    closing.swap(open_boxes);
    for (const auto& close : closing) close();
  }
  ErrorBoxes boxes{
      [this](const std::string& message, const std::string& detail, std::function<void()> closed) {
        messages.push_back(message);
        details.push_back(detail);
        if (keep_boxes_open) {
          open_boxes.push_back(std::move(closed));
        } else {
          closed();
        }
      }};
  int closes = 0;
  std::unique_ptr<MainWindowModel> model;
  std::unique_ptr<ExchangeEditorModel> editor_model;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<ExchangeEditor> editor;
};

}  // namespace sobesednik::win32
