// The Win32 exchange editor under Wine: opened from the main window's menu,
// its fields as the exchange's settings, the interval field's keys, arrows
// and bounds, the focus return, and the buttons that give the main window
// back.
#include "tests/window/win32_window_fixture.h"

namespace sobesednik::win32 {
namespace {

class Win32ExchangeEditorTest : public Win32WindowFixture {
 protected:
  // The arrows pressed once: up (+1) or down (-1).
  void Arrow(int direction) {
    NMUPDOWN change{};
    change.hdr.hwndFrom = editor->interval_arrows();
    change.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(editor->interval_arrows()));
    change.hdr.code = UDN_DELTAPOS;
    change.iDelta = -direction;  // the arrows count downwards
    ::SendMessageW(editor->handle(), WM_NOTIFY, change.hdr.idFrom,
                   reinterpret_cast<LPARAM>(&change));
  }
  void LeaveInterval() {
    ::SendMessageW(editor->handle(), WM_COMMAND,
                   MAKEWPARAM(::GetDlgCtrlID(editor->interval_field()), EN_KILLFOCUS),
                   reinterpret_cast<LPARAM>(editor->interval_field()));
  }
  void SetInterval(const std::string& text) {
    ::SetWindowTextW(editor->interval_field(), Utf16Of(text).c_str());
  }
};

TEST_F(Win32ExchangeEditorTest, OpensHiddenBehindItsMenuItemAndGivesTheWindowBack) {
  CreateLoaded();
  EXPECT_FALSE(::IsWindowVisible(editor->handle()));
  EXPECT_EQ(TextOf(editor->path_field()), "Txt.Dat");
  EXPECT_EQ(TextOf(editor->interval_field()), "1000");
  RECT rect;
  ::GetWindowRect(editor->handle(), &rect);
  EXPECT_EQ(rect.right - rect.left, 305);
  EXPECT_EQ(rect.bottom - rect.top, 105);
  EXPECT_EQ(::GetWindowLongW(editor->handle(), GWL_STYLE) & WS_CAPTION, 0);  // no border

  Choose(kEditorItem);
  EXPECT_TRUE(::IsWindowVisible(editor->handle()));
  EXPECT_FALSE(model->refresh_on());
  EXPECT_TRUE(editor->timer_armed());
  // The focus return: the fake clock's draw picks a field.
  timers.Advance(ExchangeEditorModel::kFocusReturnPeriod);
  ::SendMessageW(editor->handle(), WM_TIMER, 1, 0);
  EXPECT_TRUE(::GetFocus() == editor->path_field() || ::GetFocus() == editor->interval_field());
  EXPECT_TRUE(editor->timer_armed());

  for (HWND button : {editor->ok_button(), editor->cancel_button()}) {
    Choose(kEditorItem);
    EXPECT_FALSE(model->refresh_on());
    Click(button);
    EXPECT_TRUE(model->refresh_on());
    EXPECT_FALSE(editor->timer_armed());
    EXPECT_TRUE(::IsWindowVisible(window->handle()));
    EXPECT_TRUE(::IsWindowVisible(editor->handle()));  // it stays open behind
  }
}

TEST_F(Win32ExchangeEditorTest, EditsAreTheExchangesSettingsAtOnce) {
  CreateLoaded();
  Choose(kEditorItem);
  // The path: CP1251 characters only; each edit is the exchange's path.
  ::SetWindowTextW(editor->path_field(), L"");
  Type(editor->path_field(), "обмен😀ā.txt");
  EXPECT_EQ(TextOf(editor->path_field()), "обмен.txt");
  EXPECT_EQ(editor_model->state().path, "обмен.txt");
  fs.files["обмен.txt"] = Cp("привет\r\n");  // the file system takes UTF-8 paths
  // The interval: read at the exchange tick.
  SetInterval("250");
  Click(editor->ok_button());
  Choose(kCpuCpuItem);
  Tick(MainTimer::kExchangeTick);
  EXPECT_EQ(model->Period(MainTimer::kExchangeTick), milliseconds(250));
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(Win32ExchangeEditorTest, IntervalFieldTakesNumbersStepsAndKeepsItsBounds) {
  CreateLoaded();
  const HWND field = editor->interval_field();
  // Letters and Enter are refused; digits and signs are taken.
  SetInterval("");
  Type(field, "1x2\r3");
  EXPECT_EQ(TextOf(field), "123");
  EXPECT_EQ(editor_model->state().interval, 123);
  struct Case {
    const char* text;
    int direction;  // 0: the field is left instead
    const char* after;
  };
  const Case cases[] = {
      {"1000", 1, "1001"},          {"1", -1, "1"}, {"60000", 1, "60000"}, {"", 1, "2"},
      {"99999999999", -1, "60000"}, {"0", 0, "1"},  {"70000", 0, "60000"}, {"-5", 0, "1"},
      {"12.5", 0, "12.5"},          {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.direction));
    SetInterval(c.text);
    if (c.direction == 0) {
      LeaveInterval();
    } else {
      Arrow(c.direction);
    }
    EXPECT_EQ(TextOf(field), c.after);
  }
}

}  // namespace
}  // namespace sobesednik::win32
