// MainWindow: building the window, its controls, menu bar, accelerators and
// tooltips, their layout at the window's DPI, and the window procedure.
#include "window/win32/main_window.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>
#include <richedit.h>

#include <string>

#include "engine/typed_phrase.h"
#include "platform/win32_utf16.h"
#include "window/colour_choices.h"
#include "window/win32/command_ids.h"
#include "window/win32/control_cursor.h"
#include "window/win32/error_boxes.h"
#include "window/win32/flat_button.h"
#include "window/win32/held_field.h"
#include "window/win32/window_scale.h"

namespace sobesednik::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"SobesednikMainWindow";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr COLORREF kSilverColour = RGB(kSilver.r, kSilver.g, kSilver.b);
constexpr int kStatusBarHeight = 19;

// The places of the controls in the client area at 96 DPI.
constexpr RECT kViewFrame{0, 0, 588, 313};
constexpr RECT kDialogueView{3, 5, 3 + 581, 5 + 305};
constexpr RECT kInputFrame{0, 312, 585, 312 + 30};
constexpr RECT kInput{3, 317, 3 + 462, 317 + 21};
constexpr RECT kUndoButton{466, 317, 466 + 27, 317 + 22};
constexpr RECT kSayButton{493, 317, 493 + 89, 317 + 22};

RECT ScaledRect(const RECT& rect, UINT dpi) {
  return RECT{Scaled(rect.left, dpi), Scaled(rect.top, dpi), Scaled(rect.right, dpi),
              Scaled(rect.bottom, dpi)};
}

void Place(HWND control, const RECT& rect, UINT dpi) {
  const RECT r = ScaledRect(rect, dpi);
  ::MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

HMENU ControlId(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

// Adds to `menu` an item `caption` (UTF-8) numbered `id`, or, with
// `submenu`, a submenu.
void AddItem(HMENU menu, const char* caption, UINT id, HMENU submenu = nullptr) {
  std::wstring text = Utf16Of(caption);
  MENUITEMINFOW item{};
  item.cbSize = sizeof(item);
  item.fMask = MIIM_STRING | MIIM_ID | MIIM_FTYPE | (submenu != nullptr ? MIIM_SUBMENU : 0u);
  item.fType = MFT_STRING;
  item.wID = id;
  item.hSubMenu = submenu;
  item.dwTypeData = text.data();
  ::InsertMenuItemW(menu, static_cast<UINT>(::GetMenuItemCount(menu)), TRUE, &item);
}

// Adds a separator line to `menu`, numbered `id` when it carries a shortcut.
void AddSeparator(HMENU menu, UINT id = 0) {
  MENUITEMINFOW item{};
  item.cbSize = sizeof(item);
  item.fMask = MIIM_FTYPE | MIIM_ID;
  item.fType = MFT_SEPARATOR;
  item.wID = id;
  ::InsertMenuItemW(menu, static_cast<UINT>(::GetMenuItemCount(menu)), TRUE, &item);
}

// A colour menu of `items` numbered from `first`, a separator after the
// first item.
template <typename Items>
HMENU ColourMenu(const Items& items, int first) {
  HMENU menu = ::CreatePopupMenu();
  for (size_t i = 0; i < items.size(); ++i) {
    AddItem(menu, items[i].caption, static_cast<UINT>(first + static_cast<int>(i)));
    if (i == 0) AddSeparator(menu);
  }
  return menu;
}

void AddTooltip(HWND tooltips, HWND owner, HWND control, const wchar_t* text) {
  if (tooltips == nullptr || control == nullptr) return;
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<wchar_t*>(text);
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
  CreateMenus();
  window_ = ::CreateWindowExW(0, kWindowClass, L"Разработчик: Трумлин Дорнел. v1.45", kStyle,
                              CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, menu_, instance, this);
  if (window_ == nullptr) return;
  CreateControls();
  SetDpi(WindowDpi(window_));

  const ACCEL keys[] = {
      {FVIRTKEY, VK_INSERT, static_cast<WORD>(kSayShortcutItem)},
      {FVIRTKEY | FCONTROL, 'Z', static_cast<WORD>(kUndoShortcutItem)},
  };
  accelerators_ = ::CreateAcceleratorTableW(const_cast<ACCEL*>(keys), 2);

  model_.SetLinesViewer(dialogue_view_.get());
  model_.SetChangeFunction([this] { ShowModel(); });
  ShowModel();
}

MainWindow::~MainWindow() {
  // Destroying the window moves the focus; the model must not hear of it,
  // nor show anything in the controls going away.
  model_.SetChangeFunction(nullptr);
  model_.SetLinesViewer(nullptr);
  if (window_ != nullptr) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  } else if (menu_ != nullptr) {
    ::DestroyMenu(menu_);
  }
  if (tooltips_ != nullptr) ::DestroyWindow(tooltips_);
  if (accelerators_ != nullptr) ::DestroyAcceleratorTable(accelerators_);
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
  HoldField(input_, FieldRule::kTypedPhrase);

  undo_button_ = CreateFlatButton(window_, kUndoButtonControl, L"<", RGB(0, 0, 0));
  SetControlCursor(undo_button_, IDC_HAND);
  say_button_ =
      CreateFlatButton(window_, kSayButtonControl, L"Сказать", ::GetSysColor(COLOR_BTNTEXT));
  SetControlCursor(say_button_, IDC_HAND);

  status_bar_ = std::make_unique<StatusBar>(window_, kStatusBarControl);
  SetControlCursor(status_bar_->handle(), IDC_HELP);

  tooltips_ =
      ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance, nullptr);
  AddTooltip(tooltips_, window_, dialogue_view_->handle(), L"Поле для отображения диалога");
  AddTooltip(tooltips_, window_, input_, L"Поле для ввода фразы пользователя");
  AddTooltip(tooltips_, window_, undo_button_, L"Отмена");
  AddTooltip(tooltips_, window_, say_button_,
             L"Кнопка отправки текста (Альтернатива клавиша: <INSERT>)");
  AddTooltip(tooltips_, window_, status_bar_->handle(), L"Индикатор");
}

void MainWindow::CreateMenus() {
  menu_ = ::CreateMenu();
  HMENU system = ::CreatePopupMenu();
  AddItem(system, "Новый диалог", kNewDialogueItem);
  AddSeparator(system, kSayShortcutItem);
  AddItem(system, "Выход", kExitItem);
  AddItem(menu_, "Система", 0, system);

  HMENU text_colours = ::CreatePopupMenu();
  AddItem(text_colours, "User", 0, ColourMenu(TextColourItems(), kUserColourItems));
  AddItem(text_colours, "Cpu", 0, ColourMenu(TextColourItems(), kCpuColourItems));
  HMENU modes = ::CreatePopupMenu();
  AddItem(modes, "Cpu\\User", kCpuUserItem);
  AddItem(modes, "Cpu\\Cpu", kCpuCpuItem);

  HMENU settings = ::CreatePopupMenu();
  AddItem(settings, "Цвет фона 1", 0, ColourMenu(ViewBackgroundItems(), kViewBackgroundItems));
  AddItem(settings, "Цвет фона 2", 0, ColourMenu(WindowColourItems(), kWindowColourItems));
  AddSeparator(settings, kUndoShortcutItem);
  AddItem(settings, "Цвет шрифта", 0, text_colours);
  AddSeparator(settings);
  AddItem(settings, "Режим", 0, modes);
  AddItem(settings, "Редактор", kEditorItem);
  AddItem(menu_, "Настройки", 0, settings);
}

void MainWindow::SetDpi(UINT dpi) {
  dpi_ = dpi;
  HFONT old = font_;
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
  if (dialogue_view_->handle() != nullptr) Place(dialogue_view_->handle(), kDialogueView, dpi_);
  Place(input_, kInput, dpi_);
  Place(undo_button_, kUndoButton, dpi_);
  Place(say_button_, kSayButton, dpi_);
  const int height = Scaled(kClientSize.cy, dpi_);
  status_bar_->Place(
      RECT{0, height - Scaled(kStatusBarHeight, dpi_), Scaled(kClientSize.cx, dpi_), height},
      dpi_ / static_cast<double>(USER_DEFAULT_SCREEN_DPI));
  if (!shown_ || !shown_->resizable) {
    const SIZE size = WindowSizeFor(kClientSize.cx, kClientSize.cy, kStyle, 0, true, dpi_);
    ::SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void MainWindow::Show() {
  if (window_ == nullptr) return;
  if (!centred_) {
    centred_ = true;
    CentreOnMonitor(window_);
  }
  ::ShowWindow(window_, SW_SHOW);
  ::UpdateWindow(window_);
}

bool MainWindow::OwnsKeysOf(HWND target) const {
  return window_ != nullptr && (target == window_ || ::IsChild(window_, target));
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
      if (w >= 1 && w <= kMainTimers) Tick(static_cast<MainTimer>(w - 1));
      return 0;
    case WM_DRAWITEM:
      DrawFlatButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(l), window_colour_);
      return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (HBRUSH brush = ControlColours(reinterpret_cast<HDC>(w), reinterpret_cast<HWND>(l))) {
        return reinterpret_cast<LRESULT>(brush);
      }
      break;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ACTIVATE:
    case WM_SHOWWINDOW:
      model_.FocusChanged();
      break;
    case WM_ENTERMENULOOP:
      in_menu_ = true;
      break;
    case WM_EXITMENULOOP:
      in_menu_ = false;
      model_.FocusChanged();
      break;
    case WM_GETMINMAXINFO:
      // The user cannot resize the window, but the farewell can.
      if (shown_ && shown_->resizable) {
        auto* info = reinterpret_cast<MINMAXINFO*>(l);
        info->ptMinTrackSize = POINT{0, 0};
        return 0;
      }
      break;
    case WM_DPICHANGED: {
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
  for (const RECT& frame : {kViewFrame, kInputFrame}) {
    RECT r = ScaledRect(frame, dpi_);
    ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  }
  ::EndPaint(window_, &paint);
}

HBRUSH MainWindow::ControlColours(HDC dc, HWND control) {
  if (control != input_) return nullptr;
  ::SetTextColor(dc, RGB(0, 0, 0));
  ::SetBkColor(dc, kSilverColour);
  return input_brush_;
}

}  // namespace sobesednik::win32
