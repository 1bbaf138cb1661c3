// The Win32 main window under Wine (its null display driver): start-up, the
// input-state refresh, the accelerator keys, the input field's rule, new
// dialogue, the colour menus, the modes and the exchange, the exit and the
// close box, the farewell shrink, and the failures' boxes, including real
// message boxes that leave the timers running.
#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/fakes/hostile_text.h"
#include "tests/window/win32_window_fixture.h"
#include "window/layouts.h"
#include "window/main_menu.h"

namespace sobesednik::win32 {
namespace {

using Lines = std::vector<std::string>;

constexpr COLORREF kSilverColour = RGB(192, 192, 192);

class Win32MainWindowTest : public Win32WindowFixture {};

TEST_F(Win32MainWindowTest, StartupShowsFigureAndTakesPhrases) {
  PutKnowledgeFile(fs, "Words.Dat", {"Ассоциации", "ЯБЛОКО^Фрукт.;", "ГРУША^Тоже.;"});
  Create();
  EXPECT_EQ(Panel(0), "");
  EXPECT_TRUE(window->timer_armed(MainTimer::kStartupLoad));
  Tick(MainTimer::kStartupLoad);
  EXPECT_EQ(Panel(0), "Загрузка окончена");
  EXPECT_EQ(Panel(1), "Загружено фраз выученных программой: 2");
  EXPECT_EQ(Panel(2), "Режим Cpu\\User");
  EXPECT_FALSE(window->timer_armed(MainTimer::kStartupLoad));
  EXPECT_TRUE(window->timer_armed(MainTimer::kIdleCount));
  EXPECT_EQ(::GetWindowLongW(window->input(), GWL_STYLE) & ES_READONLY, 0);
  EXPECT_FALSE(::IsWindowEnabled(window->say_button()));  // the field is empty
  EXPECT_EQ(TextOf(window->handle()), "Разработчик: Трумлин Дорнел. v1.45");
  RECT client;
  ::GetClientRect(window->handle(), &client);
  EXPECT_EQ(client.right, 587);
  EXPECT_EQ(client.bottom, 361);
  EXPECT_EQ(conversation.memory().user_colour_code, 2);
  EXPECT_EQ(conversation.memory().cpu_colour_code, 3);
  EXPECT_TRUE(messages.empty());

  Say("привет");
  EXPECT_EQ(Shown(), (Lines{"Привет.", "Ясно."}));
  EXPECT_EQ(window->dialogue_view().LineColour(0), RGB(0, 0, 0));
  EXPECT_EQ(window->dialogue_view().LineColour(1), RGB(255, 255, 255));
  EXPECT_EQ(TextOf(window->input()), "");
}

TEST_F(Win32MainWindowTest, RefreshFollowsInputAndView) {
  struct Case {
    const char* text;
    int lines;
    bool say_enabled;
    bool undo_enabled;
  };
  const Case cases[] = {
      {"", 0, false, false}, {"   ", 0, true, false}, {"привет", 0, true, false},
      {"", 1, false, true},  {"x", 3, true, true},
  };
  CreateLoaded();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\", lines " + std::to_string(c.lines));
    Choose(kNewDialogueItem);
    for (int i = 0; i < c.lines; ++i) conversation.dialogue_view().Add(Cp("строка"));
    Type(window->input(), c.text);
    EXPECT_EQ(::IsWindowEnabled(window->say_button()) != FALSE, c.say_enabled);
    EXPECT_EQ(!Grayed(window->menu(), kSayShortcutItem), c.say_enabled);
    EXPECT_EQ(::IsWindowEnabled(window->undo_button()) != FALSE, c.undo_enabled);
    EXPECT_EQ(!Grayed(window->menu(), kUndoShortcutItem), c.undo_enabled);
    EXPECT_EQ(window->dialogue_view().LineCount(), c.lines);
  }
}

TEST_F(Win32MainWindowTest, ShortcutKeysBelongToTheMenuEvenInTheField) {
  CreateLoaded();
  // With nothing typed and nothing shown both items are disabled: the keys
  // are taken from the field and do nothing.
  EXPECT_TRUE(PressKey(VK_INSERT));
  EXPECT_TRUE(PressKey('Z', true));
  EXPECT_EQ(Shown(), Lines{});

  Type(window->input(), "привет");
  EXPECT_TRUE(PressKey(VK_INSERT));
  EXPECT_EQ(Shown(), (Lines{"Привет.", "Ясно."}));
  // Ctrl+Z takes back a line of the view; the field's own undo never runs.
  Type(window->input(), "abc");
  EXPECT_TRUE(PressKey('Z', true));
  EXPECT_EQ(Shown(), Lines{"Привет."});
  EXPECT_EQ(TextOf(window->input()), "abc");
  // Shift+Insert is the field's paste, not the menu's key.
  BYTE keys[256] = {};
  keys[VK_SHIFT] = 0x80;
  ::SetKeyboardState(keys);
  MSG message{window->input(), WM_KEYDOWN, VK_INSERT, 1, 0, {0, 0}};
  EXPECT_FALSE(window->TakeKey(message));
  EXPECT_EQ(Shown(), Lines{"Привет."});

  // The buttons do what the keys do.
  Click(window->undo_button());
  EXPECT_EQ(Shown(), Lines{});
  Click(window->say_button());
  EXPECT_EQ(Shown(), (Lines{"abc.", "Ясно."}));
}

TEST_F(Win32MainWindowTest, EnterSaysAsInsertDoes) {
  CreateLoaded();
  struct Case {
    const char* typed;
    HWND (MainWindow::*target)() const;
    Lines shown;
  };
  const Case cases[] = {
      {"привет", &MainWindow::input, {"Привет.", "Ясно."}},
      {"", &MainWindow::input, {}},  // taken, and nothing happens
      {"привет", &MainWindow::say_button, {"Привет.", "Ясно."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Choose(kNewDialogueItem);
    Type(window->input(), c.typed);
    EXPECT_TRUE(PressKey(VK_RETURN, false, ((*window).*c.target)()));
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(TextOf(window->input()), "");
  }
  // Ctrl+Enter is not the window's.
  Type(window->input(), "привет");
  EXPECT_FALSE(PressKey(VK_RETURN, true));
  EXPECT_EQ(TextOf(window->input()), "привет");
}

TEST_F(Win32MainWindowTest, TabMovesThroughTheInputRowAndEscapeDoesNothing) {
  CreateLoaded();
  ASSERT_EQ(::GetFocus(), window->input());
  // Nothing typed, nothing shown: both buttons are disabled, Tab stays.
  EXPECT_TRUE(PressKey(VK_TAB));
  EXPECT_EQ(::GetFocus(), window->input());
  Type(window->input(), "привет");
  conversation.dialogue_view().Add(Cp("строка"));
  EXPECT_TRUE(PressKey(VK_TAB));
  EXPECT_EQ(::GetFocus(), window->say_button());
  Tick(MainTimer::kRefresh);  // the refresh leaves it there
  EXPECT_EQ(::GetFocus(), window->say_button());
  EXPECT_TRUE(PressKey(VK_TAB, false, window->say_button()));
  EXPECT_EQ(::GetFocus(), window->undo_button());
  EXPECT_TRUE(PressKey(VK_TAB, false, window->undo_button()));
  EXPECT_EQ(::GetFocus(), window->input());
  EXPECT_TRUE(PressKey(VK_TAB, false, window->input(), /*shift=*/true));
  EXPECT_EQ(::GetFocus(), window->undo_button());
  // Enter on "<" is "<"; the button, disabled now, gives the focus back.
  EXPECT_TRUE(PressKey(VK_RETURN, false, window->undo_button()));
  EXPECT_EQ(Shown(), Lines{});
  EXPECT_EQ(::GetFocus(), window->input());
  // Escape leaves the field and the window as they are.
  EXPECT_TRUE(PressKey(VK_ESCAPE));
  EXPECT_EQ(TextOf(window->input()), "привет");
  EXPECT_TRUE(::IsWindowVisible(window->handle()));
  EXPECT_EQ(closes, 0);
}

TEST_F(Win32MainWindowTest, DialogueViewTextIsSelectedAndCopiedFromTheKeyboardAndItsMenu) {
  CreateLoaded();
  Say("привет");
  const HWND view = window->dialogue_view().handle();
  auto clipboard = [&] {
    std::string text;
    if (::OpenClipboard(window->handle())) {
      if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        text = Utf8Of(static_cast<const wchar_t*>(::GlobalLock(data)));
        ::GlobalUnlock(data);
      }
      ::CloseClipboard();
    }
    return text;
  };
  auto empty_clipboard = [&] {
    ASSERT_TRUE(::OpenClipboard(window->handle()));
    ::EmptyClipboard();
    ::CloseClipboard();
  };
  // The view keeps the focus it is given.
  ::SetFocus(view);
  Tick(MainTimer::kRefresh);
  ASSERT_EQ(::GetFocus(), view);
  empty_clipboard();
  EXPECT_FALSE(PressKey('A', true, view));
  EXPECT_FALSE(PressKey('C', true, view));
  EXPECT_EQ(clipboard(), "Привет.\r\nЯсно.");
  // Its context menu's two entries.
  empty_clipboard();
  ::SendMessageW(view, EM_SETSEL, 0, 0);
  Choose(kSelectAllItem);
  Choose(kCopyItem);
  EXPECT_EQ(clipboard(), "Привет.\r\nЯсно.");
  // A letter typed there goes to the field, which takes the focus back.
  ::SendMessageW(view, WM_CHAR, L'д', 0);  // straight to the view: it takes no text
  MSG typed{view, WM_CHAR, L'а', 0, 0, {0, 0}};
  EXPECT_TRUE(window->TakeKey(typed));
  EXPECT_EQ(::GetFocus(), window->input());
  EXPECT_EQ(TextOf(window->input()), "а");
}

// The title, the menu tree, and each control's place and tooltip are the
// shared tables'.
TEST_F(Win32MainWindowTest, WindowIsBuiltFromTheSharedTables) {
  Create();
  EXPECT_EQ(TextOf(window->handle()), kMainWindowTitle);
  std::function<void(HMENU, const std::vector<MenuEntry>&)> compare =
      [&](HMENU menu, const std::vector<MenuEntry>& entries) {
        ASSERT_EQ(::GetMenuItemCount(menu), static_cast<int>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
          const MenuEntry& entry = entries[i];
          SCOPED_TRACE(entry.name);
          wchar_t text[64] = {};
          MENUITEMINFOW item{};
          item.cbSize = sizeof(item);
          item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
          item.dwTypeData = text;
          item.cch = 64;
          ASSERT_TRUE(::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item));
          EXPECT_EQ((item.fType & MFT_SEPARATOR) != 0, entry.kind == MenuEntry::Kind::kSeparator);
          EXPECT_EQ(Utf8Of(text), MarkedCaption(entry));
          EXPECT_EQ(static_cast<int>(item.wID), ItemIdOf(entry));
          EXPECT_EQ(item.hSubMenu != nullptr, entry.kind == MenuEntry::Kind::kMenu);
          if (item.hSubMenu != nullptr) compare(item.hSubMenu, entry.entries);
        }
      };
  compare(window->menu(), MainMenu());

  for (const MainControl control :
       {MainControl::kDialogueView, MainControl::kInput, MainControl::kUndoButton,
        MainControl::kSayButton, MainControl::kStatusBar}) {
    const ControlLayout& layout = LayoutOf(control);
    SCOPED_TRACE(layout.name);
    const HWND handle = window->HandleOf(control);
    ASSERT_NE(handle, nullptr);
    RECT rect;
    ::GetWindowRect(handle, &rect);
    ::MapWindowPoints(nullptr, window->handle(), reinterpret_cast<POINT*>(&rect), 2);
    const Box box = BoxInWindow(control);
    EXPECT_EQ(rect.left, box.x);
    EXPECT_EQ(rect.top, box.y);
    EXPECT_EQ(rect.right - rect.left, box.width);
    EXPECT_EQ(rect.bottom - rect.top, box.height);
    if (*layout.caption != '\0') {
      EXPECT_EQ(TextOf(handle), layout.caption);
    }
    EXPECT_EQ((::GetWindowLongW(handle, GWL_STYLE) & WS_TABSTOP) != 0,
              layout.focus == FocusPolicy::kTab || layout.focus == FocusPolicy::kAlways);
  }
}

TEST_F(Win32MainWindowTest, ControlsCarryTheirNamesForScreenReaders) {
  ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  Create();
  if (!window->controls_named()) {
    window.reset();
    editor.reset();
    ::CoUninitialize();
    GTEST_SKIP() << "the accessibility services here take no names (Wine has none)";
  }
  auto name_of = [](HWND control, LONG child) {
    IAccessible* object = nullptr;
    std::string name = "<none>";
    if (FAILED(::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                            IID_IAccessible, reinterpret_cast<void**>(&object)))) {
      return name;
    }
    VARIANT which;
    which.vt = VT_I4;
    which.lVal = child;
    BSTR text = nullptr;
    if (SUCCEEDED(object->get_accName(which, &text)) && text != nullptr) {
      name = Utf8Of(text);
      ::SysFreeString(text);
    }
    object->Release();
    return name;
  };
  for (const MainControl control : {MainControl::kDialogueView, MainControl::kInput,
                                    MainControl::kUndoButton, MainControl::kSayButton}) {
    EXPECT_EQ(name_of(window->HandleOf(control), CHILDID_SELF), LayoutOf(control).accessible_name);
  }
  for (int i = 0; i < kStatusPanels; ++i) {
    EXPECT_EQ(name_of(window->status_bar().handle(), i + 1),
              kStatusPanelNames[static_cast<size_t>(i)]);
  }
  window.reset();
  editor.reset();
  ::CoUninitialize();
}

TEST_F(Win32MainWindowTest, InputFieldKeepsCp1251CharactersUpTo255) {
  CreateLoaded();
  struct Case {
    const char* what;
    std::string text;
    bool paste;
    std::string kept;
  };
  const std::string long_text(300, 'a');
  const Case cases[] = {
      {"typed, a letter CP1251 lacks", "aāb€", false, "ab€"},
      {"typed, the DEL of Ctrl+Backspace",
       "a\x7f"
       "b",
       false, "ab"},
      {"pasted, a character outside the BMP", "при😀вет", true, "привет"},
      {"pasted, a line break", "раз\r\nдва", true, "раздва"},
      {"typed, past the 255th", long_text, false, std::string(255, 'a')},
      {"pasted, past the 255th", long_text, true, std::string(255, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::SetWindowTextW(window->input(), L"");
    if (c.paste) {
      Paste(window->input(), c.text);
    } else {
      Type(window->input(), c.text);
    }
    EXPECT_EQ(TextOf(window->input()), c.kept);
  }
  // The model has the field's text: Insert says it.
  ::SetWindowTextW(window->input(), L"");
  Paste(window->input(), "при😀вет");
  PressKey(VK_INSERT);
  EXPECT_EQ(Shown(), (Lines{"Привет.", "Ясно."}));
}

// Hostile text pasted into the field: the field shows the phrase the
// typed-phrase rule makes of it, as the console and the exchange take it,
// and a turn on it learns the files a plain turn on that phrase learns.
class Win32HostileTextTest : public Win32WindowFixture,
                             public ::testing::WithParamInterface<HostileText> {};

TEST_P(Win32HostileTextTest, PastedLearnsWhatItsPhraseLearns) {
  CreateLoaded();
  Say("начнём");
  Paste(window->input(), GetParam().utf8);
  EXPECT_EQ(TextOf(window->input()), GetParam().phrase);
  PressKey(VK_INSERT);

  FakeFileSystem plain_fs;
  PutDefaultKnowledge(plain_fs);
  FakeClock plain_clock;
  plain_clock.now = SeedForDieRoll(2);
  KnowledgeFolder plain_folder(plain_fs, "root");
  Conversation plain(plain_folder, plain_clock);
  TurnResult result;
  ASSERT_TRUE(plain.RunTurn(Cp("начнём"), &result).ok());
  ASSERT_TRUE(plain.RunTurn(Cp(GetParam().phrase), &result).ok());
  EXPECT_EQ(LearnedFiles(fs), LearnedFiles(plain_fs));
}

// The texts a paste can bring: the clipboard's text and EM_REPLACESEL's are
// C strings, so a text holding NUL reaches the field cut there.
std::vector<HostileText> PastableTexts() {
  std::vector<HostileText> texts;
  for (const HostileText& text : HostileTexts()) {
    if (text.utf8.find('\0') == std::string::npos) texts.push_back(text);
  }
  return texts;
}

INSTANTIATE_TEST_SUITE_P(Texts, Win32HostileTextTest, ::testing::ValuesIn(PastableTexts()),
                         [](const ::testing::TestParamInfo<HostileText>& text) {
                           return "Text" + std::to_string(text.index);
                         });

TEST_F(Win32MainWindowTest, NewDialogueClearsViewTranscriptAndInput) {
  CreateLoaded();
  Say("привет");
  Type(window->input(), "недосказано");
  Choose(kNewDialogueItem);
  EXPECT_EQ(Shown(), Lines{});
  EXPECT_EQ(conversation.transcript().Count(), 0);
  EXPECT_EQ(TextOf(window->input()), "");
  EXPECT_FALSE(::IsWindowEnabled(window->say_button()));
  EXPECT_FALSE(::IsWindowEnabled(window->undo_button()));
}

TEST_F(Win32MainWindowTest, ViewBackgroundIsMarkedAtOnceAndDrawnAtTheNextTick) {
  CreateLoaded();
  const HWND view = window->dialogue_view().handle();
  EXPECT_EQ(RichEditBackground(view), kSilverColour);
  EXPECT_TRUE(Checked(window->menu(), kViewBackgroundItems));
  const COLORREF colours[] = {kSilverColour, RGB(0, 0, 0), RGB(255, 255, 255)};
  for (const int item : {1, 2, 0}) {
    SCOPED_TRACE(item);
    const COLORREF before = RichEditBackground(view);
    Choose(kViewBackgroundItems + item);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Checked(window->menu(), kViewBackgroundItems + i), i == item);
    }
    EXPECT_EQ(RichEditBackground(view), before);
    EXPECT_TRUE(window->timer_armed(MainTimer::kViewBackground));
    Tick(MainTimer::kViewBackground);
    EXPECT_EQ(RichEditBackground(view), colours[item]);
  }
}

TEST_F(Win32MainWindowTest, WindowColourIsPaintedAtOnce) {
  CreateLoaded();
  struct Case {
    int item;
    COLORREF colour;
  };
  const Case cases[] = {{1, RGB(0, 128, 128)},
                        {9, ::GetSysColor(COLOR_INFOBK)},  // "Светло-жёлтый"
                        {19, RGB(192, 220, 192)},
                        {0, kSilverColour}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Choose(kWindowColourItems + c.item);
    EXPECT_EQ(window->window_colour(), c.colour);
    // Painted: a point of the client area between the two frames' edges.
    ::RedrawWindow(window->handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = ::GetDC(window->handle());
    EXPECT_EQ(::GetPixel(dc, 586, 320), c.colour);
    ::ReleaseDC(window->handle(), dc);
    // No item of this menu is ever marked.
    EXPECT_FALSE(Checked(window->menu(), kWindowColourItems + c.item));
  }
}

TEST_F(Win32MainWindowTest, FontColoursMarkTheirItemAndColourNewLines) {
  CreateLoaded();
  Say("раз");  // two lines in the old colours
  for (int i = 0; i < 6; ++i) {
    EXPECT_FALSE(Checked(window->menu(), kUserColourItems + i));
    EXPECT_FALSE(Checked(window->menu(), kCpuColourItems + i));
  }
  Choose(kUserColourItems + 4);  // red
  Choose(kCpuColourItems + 5);   // blue
  EXPECT_TRUE(Checked(window->menu(), kUserColourItems + 4));
  EXPECT_TRUE(Checked(window->menu(), kCpuColourItems + 5));
  EXPECT_FALSE(Checked(window->menu(), kUserColourItems + 5));
  EXPECT_EQ(conversation.memory().user_colour_code, 5);
  EXPECT_EQ(conversation.memory().cpu_colour_code, 6);
  Say("two");
  const COLORREF expected[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255)};
  ASSERT_EQ(window->dialogue_view().LineCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(window->dialogue_view().LineColour(i), expected[i]) << i;
}

TEST_F(Win32MainWindowTest, ModesSwitchTheExchangeTimerAndTheTickAnswersTheFile) {
  CreateLoaded();
  EXPECT_TRUE(Checked(window->menu(), kCpuUserItem));
  EXPECT_FALSE(window->timer_armed(MainTimer::kExchangeTick));
  Choose(kCpuCpuItem);
  EXPECT_TRUE(Checked(window->menu(), kCpuCpuItem));
  EXPECT_FALSE(Checked(window->menu(), kCpuUserItem));
  EXPECT_EQ(Panel(2), "Режим Cpu\\Cpu");
  Tick(MainTimer::kRefresh);
  EXPECT_TRUE(window->timer_armed(MainTimer::kExchangeTick));

  // No exchange file: one box, and the failure after the mode.
  for (int i = 0; i < 3; ++i) Tick(MainTimer::kExchangeTick);
  EXPECT_EQ(messages, Lines{"Cannot open file Txt.Dat"});
  EXPECT_EQ(details, Lines{"no such file"});
  EXPECT_EQ(Panel(2), "Режим Cpu\\Cpu — Cannot open file Txt.Dat");

  fs.files["Txt.Dat"] = Cp("как дела\r\n");
  Type(window->input(), "не то");
  Tick(MainTimer::kExchangeTick);
  const Lines shown = Shown();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(Lines(shown.end() - 2, shown.end()), (Lines{"Как дела.", "Ясно."}));
  EXPECT_EQ(Utf(fs.files["Txt.Dat"]), "Ясно.\r\n");
  EXPECT_EQ(TextOf(window->input()), "");  // emptied, though not answered
  EXPECT_EQ(Panel(2), "Режим Cpu\\Cpu");

  Choose(kCpuUserItem);
  Tick(MainTimer::kRefresh);
  EXPECT_FALSE(window->timer_armed(MainTimer::kExchangeTick));
}

TEST_F(Win32MainWindowTest, ExitAppendsTheLogBlockAndCloses) {
  PutKnowledgeFile(fs, "Log.Dornel", {"старый блок"});
  CreateLoaded();
  Say("привет");
  Choose(kExitItem);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(window->closed());
  EXPECT_FALSE(::IsWindowVisible(window->handle()));
  const Lines log = FileLines("Log.Dornel");
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front(), "старый блок");
  EXPECT_EQ(Lines(log.end() - 3, log.end()),
            (Lines{"USER:     Привет.", "CPU:     Ясно.", std::string(53, '=')}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(Win32MainWindowTest, CloseBoxEndsWithoutALogBlock) {
  CreateLoaded();
  Say("привет");
  ::SendMessageW(window->handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(::IsWindowVisible(window->handle()));
  EXPECT_EQ(FileLines("Log.Dornel"), Lines{});
}

TEST_F(Win32MainWindowTest, ExitFailureShowsABoxAndKeepsTheWindow) {
  CreateLoaded();
  Say("привет");
  fs.unwritable.insert(FakeKnowledgePath("Log.Dornel"));
  Choose(kExitItem);
  EXPECT_EQ(messages, Lines{"Cannot create file Base\\Log.Dornel"});
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(::IsWindowVisible(window->handle()));
  fs.unwritable.clear();
  Choose(kExitItem);  // the user can try again
  EXPECT_EQ(closes, 1);
}

TEST_F(Win32MainWindowTest, FarewellShrinksEightyStepsThenExits) {
  CreateLoaded();
  Say("Пока");
  EXPECT_EQ(Shown(), (Lines{"Пока.", "Ясно."}));
  ASSERT_TRUE(window->timer_armed(MainTimer::kFarewellShrink));
  RECT from;
  ::GetWindowRect(window->handle(), &from);
  Tick(MainTimer::kFarewellShrink);
  RECT now;
  ::GetWindowRect(window->handle(), &now);
  // 3 pixels left, 2 up, 10 narrower, 8 shorter.
  EXPECT_EQ(now.left, from.left - 3);
  EXPECT_EQ(now.top, from.top - 2);
  EXPECT_EQ(now.right - now.left, from.right - from.left - 10);
  EXPECT_EQ(now.bottom - now.top, from.bottom - from.top - 8);
  for (int step = 1; step < MainWindowModel::kFarewellSteps && closes == 0; ++step) {
    Tick(MainTimer::kFarewellShrink);
  }
  EXPECT_EQ(model->shrink_steps(), 80);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(window->timer_armed(MainTimer::kFarewellShrink));
  ::GetWindowRect(window->handle(), &now);
  EXPECT_LT(now.right - now.left, from.right - from.left - 500);
  EXPECT_EQ(FileLines("Log.Dornel").back(), std::string(53, '='));
}

TEST_F(Win32MainWindowTest, FailedLoadRetriesAndBoxesForTicksNeverStack) {
  fs.unreadable.insert(FakeKnowledgePath("Words.Dat"));
  fs.unreadable.insert(FakeKnowledgePath("Pause.Dat"));
  keep_boxes_open = true;
  Create();
  EXPECT_EQ(messages, Lines{"Cannot open file Base\\Words.dat"});  // the creation's
  CloseBoxes();
  Tick(MainTimer::kStartupLoad);
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages.back(), "Cannot open file Base\\Words.Dat");
  EXPECT_EQ(Panel(0), "Идёт загрузка подождите...");
  EXPECT_NE(::GetWindowLongW(window->input(), GWL_STYLE) & ES_READONLY, 0);
  EXPECT_FALSE(::IsWindowEnabled(window->say_button()));
  // The load goes on failing and idle remarks fail behind the open box: no
  // other box, and the load is armed again at every tick.
  for (int i = 0; i < 5; ++i) {
    Tick(MainTimer::kStartupLoad);
    EXPECT_TRUE(window->timer_armed(MainTimer::kStartupLoad));
  }
  for (int i = 0; i < 100; ++i) Tick(MainTimer::kIdleCount);
  EXPECT_EQ(messages.size(), 2u);

  CloseBoxes();
  fs.unreadable.erase(FakeKnowledgePath("Words.Dat"));
  Tick(MainTimer::kStartupLoad);
  EXPECT_EQ(Panel(0), "Загрузка окончена");
  EXPECT_FALSE(window->timer_armed(MainTimer::kStartupLoad));
  for (int i = 0; i < 100; ++i) Tick(MainTimer::kIdleCount);
  EXPECT_EQ(messages.back(), "Cannot open file Base\\Pause.Dat");
}

// The program's own message boxes: one opens from the message loop after the
// failing handler has returned, and while it is up the window's timers keep
// their pace. A thread of the test closes the box after a while.
TEST(Win32ErrorBoxesTest, MessageBoxLeavesTheTimersRunning) {
  LoadControls();
  FakeFileSystem fs;
  PutDefaultKnowledge(fs);
  FakeClock clock;
  clock.now = SeedForDieRoll(2);
  KnowledgeFolder folder{fs, "root"};
  Conversation conversation{folder, clock};
  fs.unreadable.insert(FakeKnowledgePath("Words.Dat"));  // the start-up load fails
  // The timers run on the real steady time here, as in the program.
  MainWindowModel model(conversation, SystemSteadyClock());
  ErrorBoxes boxes;
  bool closed = false;
  MainWindow window(model, boxes, [&] { closed = true; });
  boxes.SetOwner(window.handle());
  window.Show();
  const auto load_attempts = [&] {
    return std::count(fs.reads.begin(), fs.reads.end(), FakeKnowledgePath("Words.Dat"));
  };

  // The closer: closes every box that opens among the thread's windows,
  // the first after a while; the window's thread meanwhile only runs its
  // message loop.
  const DWORD thread = ::GetCurrentThreadId();
  std::atomic<bool> stop{false};
  std::atomic<int> boxes_closed{0};
  std::thread closer([&] {
    while (!stop) {
      HWND box = nullptr;
      ::EnumThreadWindows(
          thread,
          [](HWND candidate, LPARAM found) {
            wchar_t name[16] = {};
            ::GetClassNameW(candidate, name, 16);
            if (std::wstring(name) == L"#32770") {
              *reinterpret_cast<HWND*>(found) = candidate;
              return FALSE;
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&box));
      if (box != nullptr) {
        if (boxes_closed == 0) std::this_thread::sleep_for(std::chrono::milliseconds(800));
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        ++boxes_closed;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const auto run_until = [](const std::function<bool()>& done) {
    MSG message;
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < 8000 && !done()) {
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
  };
  run_until([&] { return boxes_closed > 0 && !model.box_open(); });
  // Behind the first box the load went on trying, every 100 ms.
  EXPECT_GE(load_attempts(), 5);
  EXPECT_EQ(window.status_bar().PanelText(0), "Идёт загрузка подождите...");

  fs.unreadable.clear();
  run_until([&] { return model.state().loaded && !model.box_open(); });
  stop = true;
  closer.join();
  EXPECT_GE(boxes_closed, 1);
  EXPECT_EQ(window.status_bar().PanelText(0), "Загрузка окончена");
  EXPECT_FALSE(closed);
}

}  // namespace
}  // namespace sobesednik::win32
