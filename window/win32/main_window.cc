// MainWindow: building the window, its controls, menu bar, accelerators and
// tooltips, their layout at the window's DPI, and the window procedure.
#include "window/win32/main_window.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>
#include <richedit.h>
#include <windowsx.h>

#include <string>
#include <vector>

#include "engine/typed_phrase.h"
#include "platform/win32_utf16.h"
#include "window/colour_choices.h"
#include "window/layouts.h"
#include "window/main_menu.h"
#include "window/win32/command_ids.h"
#include "window/win32/control_cursor.h"
#include "window/win32/error_boxes.h"
#include "window/win32/flat_button.h"
#include "window/win32/held_field.h"
#include "window/win32/window_scale.h"

namespace sobesednik::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"SobesednikMainWindow";
// There is no sizing border and no maximize box, so the user cannot resize the window; LayOut
// passes the same style to WindowSizeFor so the outer size fits the client size.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr COLORREF kSilverColour = RGB(kSilver.r, kSilver.g, kSilver.b);

// Both corners are scaled, not the width and height, so boxes that share an edge at 96 DPI still
// share it at any DPI.
RECT ScaledRect(const Box& box, UINT dpi) {
  return RECT{Scaled(box.x, dpi), Scaled(box.y, dpi), Scaled(box.x + box.width, dpi),
              Scaled(box.y + box.height, dpi)};
}

void Place(HWND control, MainControl layout, UINT dpi) {
  const RECT r = ScaledRect(BoxInWindow(layout), dpi);
  ::MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

HMENU ControlId(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

// Adds to `menu` the menu tree's `entries`, each item numbered as
// ItemIdOf says, its caption marked for its mnemonic.
void AddEntries(HMENU menu, const std::vector<MenuEntry>& entries) {
  // Items are appended in the order of the entries; each submenu is filled completely before its
  // item is inserted into the parent.
  for (const MenuEntry& entry : entries) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_FTYPE | MIIM_ID;
    item.wID = static_cast<UINT>(ItemIdOf(entry));
    // The text must outlive InsertMenuItemW, which reads dwTypeData within this same iteration.
    std::wstring text = Utf16Of(MarkedCaption(entry));
    if (entry.kind == MenuEntry::Kind::kSeparator) {
      // A separator line, numbered when it carries a shortcut.
      item.fType = MFT_SEPARATOR;
    } else {
      item.fMask |= MIIM_STRING;
      item.fType = MFT_STRING;
      item.dwTypeData = text.data();
      if (entry.kind == MenuEntry::Kind::kMenu) {
        item.fMask |= MIIM_SUBMENU;
        item.hSubMenu = ::CreatePopupMenu();
        AddEntries(item.hSubMenu, entry.entries);
      }
    }
    ::InsertMenuItemW(menu, static_cast<UINT>(::GetMenuItemCount(menu)), TRUE, &item);
  }
}

// Nothing is added when either the tooltip window or the control is missing.
void AddTooltip(HWND tooltips, HWND owner, HWND control, std::wstring text) {
  if (tooltips == nullptr || control == nullptr) return;
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = text.data();  // the tooltip control copies it
  ::SendMessageW(tooltips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace

MainWindow::MainWindow(MainWindowModel& model, ErrorBoxes& boxes, std::function<void()> closed)
    : model_(model), boxes_(boxes), on_closed_(std::move(closed)) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &MainWindow::Procedure;
  window_class.hInstance = instance;
  // The window's own area shows the "no" cursor; the controls set their own cursors through
  // SetControlCursor.
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_NO);
  window_class.lpszClassName = kWindowClass;
  window_class.hIcon = static_cast<HICON>(
      ::LoadImageW(instance, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  window_class.hIconSm = static_cast<HICON>(
      ::LoadImageW(instance, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON,
                   ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
  ::RegisterClassExW(&window_class);  // fails harmlessly when registered already

  window_colour_ = kSilverColour;
  window_brush_ = ::CreateSolidBrush(window_colour_);
  input_brush_ = ::CreateSolidBrush(kSilverColour);
  // The menu bar is built before the window so that CreateWindowExW can attach it.
  CreateMenus();
  window_ = ::CreateWindowExW(0, kWindowClass, Utf16Of(kMainWindowTitle).c_str(), kStyle,
                              CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, menu_, instance, this);
  if (window_ == nullptr) return;
  CreateControls();
  SetDpi(WindowDpi(window_));

  // The viewer and the change function are given only after the controls exist; the direct
  // ShowModel call shows the model's state at the start.
  model_.SetLinesViewer(dialogue_view_.get());
  model_.SetChangeFunction([this] { ShowModel(); });
  ShowModel();
}

MainWindow::~MainWindow() {
  // Destroying the window moves the focus; the model must not hear of it,
  // nor show anything in the controls going away.
  model_.SetChangeFunction(nullptr);
  model_.SetLinesViewer(nullptr);
  // DestroyWindow also destroys the attached menu and its submenus; menu_ is destroyed on its own
  // only when no window ever took it.
  if (window_ != nullptr) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  } else if (menu_ != nullptr) {
    ::DestroyMenu(menu_);
  }
  if (tooltips_ != nullptr) ::DestroyWindow(tooltips_);
  if (font_ != nullptr) ::DeleteObject(font_);
  ::DeleteObject(input_brush_);
  ::DeleteObject(window_brush_);
}

void MainWindow::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  dialogue_view_ =
      std::make_unique<DialogueViewControl>(model_.dialogue_view(), window_, kDialogueViewControl);
  dialogue_view_->SetBackground(kSilverColour);
  SetControlCursor(dialogue_view_->handle(), IDC_NO);

  input_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0,
                             window_, ControlId(kInputControl), instance, nullptr);
  ::SendMessageW(input_, EM_SETLIMITTEXT, kLongestTypedPhrase, 0);
  // The length limit is set first; the held field then also holds every typed, pasted or set text
  // to the typed-phrase rule.
  HoldField(input_, FieldRule::kTypedPhrase);

  auto caption = [](MainControl control) { return Utf16Of(LayoutOf(control).caption); };
  // The undo caption is always black; the say caption follows the system's button text colour.
  undo_button_ = CreateFlatButton(window_, kUndoButtonControl,
                                  caption(MainControl::kUndoButton).c_str(), RGB(0, 0, 0));
  SetControlCursor(undo_button_, IDC_HAND);
  say_button_ =
      CreateFlatButton(window_, kSayButtonControl, caption(MainControl::kSayButton).c_str(),
                       ::GetSysColor(COLOR_BTNTEXT));
  SetControlCursor(say_button_, IDC_HAND);

  status_bar_ = std::make_unique<StatusBar>(window_, kStatusBarControl);
  SetControlCursor(status_bar_->handle(), IDC_HELP);

  // The tooltip popup is owned by window_; TTS_ALWAYSTIP shows tips even while the window is
  // inactive, and TTS_NOPREFIX leaves '&' as it is.
  tooltips_ =
      ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance, nullptr);
  for (size_t i = 0; i < kMainControls; ++i) {
    const auto control = static_cast<MainControl>(i);
    const ControlLayout& layout = LayoutOf(control);
    const HWND handle = HandleOf(control);
    // The frames have no window of their own, so they get neither a tooltip nor a name.
    if (handle == nullptr) continue;
    if (*layout.tooltip != '\0') {
      AddTooltip(tooltips_, window_, handle, Utf16Of(layout.tooltip));
    }
    if (*layout.accessible_name != '\0') {
      // The call stands to the left of &&, so it runs for every control; controls_named_ stays
      // true only if every naming succeeds.
      controls_named_ =
          accessible_names_.Name(handle, layout.accessible_name, layout.tooltip) && controls_named_;
    }
  }
  for (int i = 0; i < kStatusPanels; ++i) {
    // Status panel parts are numbered from 1, so panel i is part i + 1.
    controls_named_ = accessible_names_.NamePart(status_bar_->handle(), i + 1,
                                                 kStatusPanelNames[static_cast<size_t>(i)]) &&
                      controls_named_;
  }
}

HWND MainWindow::HandleOf(MainControl control) const {
  switch (control) {
    case MainControl::kDialogueView:
      return dialogue_view_ != nullptr ? dialogue_view_->handle() : nullptr;
    case MainControl::kInput:
      return input_;
    case MainControl::kUndoButton:
      return undo_button_;
    case MainControl::kSayButton:
      return say_button_;
    case MainControl::kStatusBar:
      return status_bar_ != nullptr ? status_bar_->handle() : nullptr;
    case MainControl::kViewFrame:
    case MainControl::kInputFrame:
      break;  // drawn on the window itself
  }
  return nullptr;
}

void MainWindow::CreateMenus() {
  // Submenus are created inside AddEntries and belong to this menu bar from then on.
  menu_ = ::CreateMenu();
  AddEntries(menu_, MainMenu());
}

void MainWindow::SetDpi(UINT dpi) {
  dpi_ = dpi;
  HFONT old = font_;
  // As in the editor, the new font reaches every control before the old one is deleted.
  font_ = CreateControlFont(dpi);
  for (HWND control :
       {dialogue_view_->handle(), input_, undo_button_, say_button_, status_bar_->handle()}) {
    if (control != nullptr)
      ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
  if (old != nullptr) ::DeleteObject(old);
  LayOut();
}

void MainWindow::LayOut() {
  for (const MainControl control : {MainControl::kDialogueView, MainControl::kInput,
                                    MainControl::kUndoButton, MainControl::kSayButton}) {
    // The frames are not placed here; Paint draws them from the same layout.
    if (HandleOf(control) != nullptr) Place(HandleOf(control), control, dpi_);
  }
  status_bar_->Place(ScaledRect(BoxInWindow(MainControl::kStatusBar), dpi_),
                     dpi_ / static_cast<double>(USER_DEFAULT_SCREEN_DPI));
  // While shown_ holds a resizable state, the window keeps whatever size it has; otherwise it is
  // fitted to kClientSize at dpi_.
  if (!shown_ || !shown_->resizable) {
    const SIZE size = WindowSizeFor(kClientSize.cx, kClientSize.cy, kStyle, 0, true, dpi_);
    ::SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void MainWindow::Show() {
  if (window_ == nullptr) return;
  // Centred only before the first show, so later shows leave the window where it is.
  if (!centred_) {
    centred_ = true;
    CentreOnMonitor(window_);
  }
  ::ShowWindow(window_, SW_SHOW);
  ::UpdateWindow(window_);
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    self->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcW(window, message, w, l);
  return self->Handle(message, w, l);
}

LRESULT MainWindow::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      Command(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l));
      return 0;
    case WM_TIMER:
      // Timer ids start at 1: id k + 1 is MainTimer k, so id 1 ticks MainTimer 0; other ids are
      // ignored.
      if (w >= 1 && w <= kMainTimers) Tick(static_cast<MainTimer>(w - 1));
      return 0;
    case WM_DRAWITEM:
      // The flat buttons are this window's only owner-drawn children, so each one is drawn on
      // window_colour_.
      DrawFlatButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(l), window_colour_);
      return TRUE;
    case WM_CONTEXTMENU:
      // Only the dialogue view has a context menu; a right click elsewhere gets default handling.
      if (dialogue_view_ != nullptr && reinterpret_cast<HWND>(w) == dialogue_view_->handle()) {
        ViewContextMenu(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        return 0;
      }
      break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      // A null brush means the control keeps its default colours.
      if (HBRUSH brush = ControlColours(reinterpret_cast<HDC>(w), reinterpret_cast<HWND>(l))) {
        return reinterpret_cast<LRESULT>(brush);
      }
      break;
    case WM_ERASEBKGND:
      // The background is not erased on its own; Paint fills the whole client area itself.
      return TRUE;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ACTIVATE:
    case WM_SHOWWINDOW:
      // The model hears of focus changes on activation and on show, and again when a menu loop
      // ends (below).
      model_.FocusChanged(FocusedControl());
      break;
    case WM_ENTERMENULOOP:
      in_menu_ = true;
      break;
    case WM_EXITMENULOOP:
      in_menu_ = false;
      model_.FocusChanged(FocusedControl());
      break;
    case WM_GETMINMAXINFO:
      // The user cannot resize the window, but the farewell can.
      if (shown_ && shown_->resizable) {
        // Zeroing the minimum track size lets the window shrink to any size.
        auto* info = reinterpret_cast<MINMAXINFO*>(l);
        info->ptMinTrackSize = POINT{0, 0};
        return 0;
      }
      break;
    case WM_DPICHANGED: {
      // SetDpi fixes the size through LayOut; only the suggested top-left corner is taken here.
      SetDpi(HIWORD(w));
      const auto* suggested = reinterpret_cast<const RECT*>(l);
      ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      // The close box ends the program at once, without a log block.
      closed_ = true;
      ::ShowWindow(window_, SW_HIDE);
      // Called after the window is hidden; the window itself is not destroyed here.
      if (on_closed_) on_closed_();
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, w, l);
}

void MainWindow::Paint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(window_, &paint);
  RECT client;
  ::GetClientRect(window_, &client);
  ::FillRect(dc, &client, window_brush_);
  // The two frames are bare raised panels in the window's own colour.
  for (const MainControl frame : {MainControl::kViewFrame, MainControl::kInputFrame}) {
    // The frames are scaled from the same layout boxes as the controls, so they stay around them
    // at any DPI.
    RECT r = ScaledRect(BoxInWindow(frame), dpi_);
    ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  }
  ::EndPaint(window_, &paint);
}

HBRUSH MainWindow::ControlColours(HDC dc, HWND control) {
  // Only the input field gets black text on silver; every other control keeps its default colours.
  if (control != input_) return nullptr;
  ::SetTextColor(dc, RGB(0, 0, 0));
  ::SetBkColor(dc, kSilverColour);
  return input_brush_;
}

}  // namespace sobesednik::win32
