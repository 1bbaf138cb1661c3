// ExchangeEditor: building the exchange editor, its key rules and showing
// its model.
#include "window/win32/exchange_editor.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <string>

#include "exchange/interval.h"
#include "platform/win32_utf16.h"
#include "window/layouts.h"
#include "window/win32/clipboard_text.h"
#include "window/win32/command_ids.h"
#include "window/win32/held_field.h"
#include "window/win32/interval_text.h"
#include "window/win32/window_scale.h"

namespace sobesednik::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"SobesednikExchangeEditor";
// The focus-return timer: ShowModel arms it for the model's due time, and WM_TIMER kills it before
// telling the model, so it fires once per arming.
constexpr UINT_PTR kFocusReturnTimer = 1;
// The id that pairs IntervalKeys with the interval field in SetWindowSubclass and
// RemoveWindowSubclass.
constexpr UINT_PTR kIntervalSubclass = 3;

// The controls all stand in the window itself, the fields over their
// group boxes.
void Place(HWND control, EditorControl layout, UINT dpi) {
  // Layout boxes are in 96-DPI units; each of the four values is scaled to the window's DPI.
  const Box at = BoxInWindow(layout);
  ::MoveWindow(control, Scaled(at.x, dpi), Scaled(at.y, dpi), Scaled(at.width, dpi),
               Scaled(at.height, dpi), TRUE);
}

std::wstring CaptionOf(EditorControl control) { return Utf16Of(LayoutOf(control).caption); }

HMENU ControlId(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

std::wstring TextOf(HWND control) {
  // One more than the length leaves room for the terminating null GetWindowTextW writes; the
  // string is then cut to the count of characters actually copied.
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

wchar_t UserDecimalSeparator() {
  wchar_t separator[4] = {};
  // The count returned includes the terminating null, so a result under 2 means no separator was
  // read, and '.' is used instead.
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 4) < 2) return L'.';
  return separator[0];
}

}  // namespace

// The window class is registered first; CreateWindowExW then sends WM_NCCREATE, where Procedure
// sets window_ before any other handler runs.
ExchangeEditor::ExchangeEditor(ExchangeEditorModel& model) : model_(model) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &ExchangeEditor::Procedure;
  window_class.hInstance = instance;
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  window_class.lpszClassName = kWindowClass;
  ::RegisterClassExW(&window_class);  // fails harmlessly when registered already
  decimal_separator_ = UserDecimalSeparator();
  // A field's background is the colour of text on a selection.
  field_brush_ = ::CreateSolidBrush(::GetSysColor(COLOR_HIGHLIGHTTEXT));
  // The caption names the window to the system; with no border it is never
  // drawn.
  window_ = ::CreateWindowExW(0, kWindowClass, Utf16Of(kEditorTitle).c_str(), WS_POPUP, 0, 0, 0, 0,
                              nullptr, nullptr, instance, this);
  // If the window cannot be created, no controls are built and the model gets no change function,
  // so the editor does nothing.
  if (window_ == nullptr) return;
  CreateControls();
  SetDpi(WindowDpi(window_));
  // Hooked up last, so ShowModel never runs before the controls exist.
  model_.SetChangeFunction([this] { ShowModel(); });
}

ExchangeEditor::~ExchangeEditor() {
  // Cleared first, so a model change from here on never calls into an object that is going away.
  model_.SetChangeFunction(nullptr);
  if (window_ != nullptr) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
  // font_ stays null when the window was never created, since SetDpi never ran.
  if (font_ != nullptr) ::DeleteObject(font_);
  ::DeleteObject(field_brush_);
}

void ExchangeEditor::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // Every control is a visible child of window_ created at zero size; SetDpi gives each one its
  // place.
  auto control = [&](DWORD ex_style, const wchar_t* type, const std::wstring& text, DWORD style,
                     int id) {
    return ::CreateWindowExW(ex_style, type, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                             0, window_, ControlId(id), instance, nullptr);
  };
  // The group boxes let the window's background show through them.
  path_box_ = control(WS_EX_TRANSPARENT, WC_BUTTONW, CaptionOf(EditorControl::kPathBox),
                      BS_GROUPBOX, kPathBoxControl);
  path_ = control(WS_EX_CLIENTEDGE, WC_EDITW, Utf16Of(model_.state().path),
                  WS_TABSTOP | ES_AUTOHSCROLL, kPathFieldControl);
  // From here on, any text typed, pasted or set in the path field goes through the CP1251 rule of
  // held_field.
  HoldField(path_, FieldRule::kCp1251);
  interval_box_ = control(WS_EX_TRANSPARENT, WC_BUTTONW, CaptionOf(EditorControl::kIntervalBox),
                          BS_GROUPBOX, kIntervalBoxControl);
  // The interval field filters its keys through IntervalKeys rather than HoldField, and it starts
  // with the initial interval as decimal digits.
  interval_ = control(WS_EX_CLIENTEDGE, WC_EDITW, std::to_wstring(kInitialExchangeInterval),
                      WS_TABSTOP | ES_AUTOHSCROLL, kIntervalFieldControl);
  ::SetWindowSubclass(interval_, &ExchangeEditor::IntervalKeys, kIntervalSubclass,
                      reinterpret_cast<DWORD_PTR>(this));
  // The arrows move the value themselves (UDN_DELTAPOS), not a number of
  // their own.
  arrows_ = control(0, UPDOWN_CLASSW, L"", UDS_ALIGNRIGHT | UDS_ARROWKEYS, kIntervalArrowsControl);
  ::SendMessageW(arrows_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(interval_), 0);
  ::SendMessageW(arrows_, UDM_SETRANGE32, static_cast<WPARAM>(-1), 1);
  // Both buttons send BN_CLICKED, which Command treats the same way.
  ok_button_ = control(0, WC_BUTTONW, CaptionOf(EditorControl::kOkButton),
                       WS_TABSTOP | BS_PUSHBUTTON, kOkButtonControl);
  cancel_button_ = control(0, WC_BUTTONW, CaptionOf(EditorControl::kCancelButton),
                           WS_TABSTOP | BS_PUSHBUTTON, kCancelButtonControl);
}

void ExchangeEditor::SetDpi(UINT dpi) {
  dpi_ = dpi;
  // The new font is handed to every control before the old one is deleted, so no control is left
  // holding a deleted font.
  HFONT old = font_;
  font_ = CreateControlFont(dpi);
  for (HWND c : {path_box_, path_, interval_box_, interval_, ok_button_, cancel_button_}) {
    ::SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
  if (old != nullptr) ::DeleteObject(old);
  ::SetWindowPos(window_, nullptr, 0, 0, Scaled(kClientSize.cx, dpi), Scaled(kClientSize.cy, dpi),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The window is resized to kClientSize at the new DPI first; then each control is placed inside
  // it.
  Place(path_box_, EditorControl::kPathBox, dpi);
  Place(path_, EditorControl::kPathField, dpi);
  Place(interval_box_, EditorControl::kIntervalBox, dpi);
  Place(interval_, EditorControl::kIntervalField, dpi);
  // The arrows stand inside the field's right end.
  ::SendMessageW(arrows_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(interval_), 0);
  Place(ok_button_, EditorControl::kOkButton, dpi);
  Place(cancel_button_, EditorControl::kCancelButton, dpi);
}

LRESULT CALLBACK ExchangeEditor::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<ExchangeEditor*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    self->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<ExchangeEditor*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that arrive before WM_NCCREATE, or after the destructor has cleared the user data,
  // get default handling only.
  if (self == nullptr) return ::DefWindowProcW(window, message, w, l);
  return self->Handle(message, w, l);
}

LRESULT ExchangeEditor::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      // LOWORD is the control id and HIWORD the notification code.
      Command(LOWORD(w), HIWORD(w));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(l);
      if (header->hwndFrom == arrows_ && header->code == UDN_DELTAPOS) {
        // Up adds one, down takes one away.
        IntervalStepped(reinterpret_cast<const NMUPDOWN*>(l)->iDelta > 0 ? -1 : 1);
        // A nonzero result cancels the arrows' own position change, so only IntervalStepped
        // changes the text.
        return TRUE;  // the arrows keep no position of their own
      }
      break;
    }
    case WM_TIMER:
      if (w == kFocusReturnTimer) {
        ::KillTimer(window_, kFocusReturnTimer);
        // Reset so that the next ShowModel arms the timer again, even for the same due time.
        armed_for_.reset();
        model_.FocusReturnTick();
      }
      return 0;
    // Both edit fields draw on field_brush_; the text background is set to the brush's colour so
    // the characters' cells do not stand out.
    case WM_CTLCOLOREDIT:
      ::SetBkColor(reinterpret_cast<HDC>(w), ::GetSysColor(COLOR_HIGHLIGHTTEXT));
      return reinterpret_cast<LRESULT>(field_brush_);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // The group boxes, their captions and the buttons' corners take the
      // window's own background, the button face.
      ::SetBkColor(reinterpret_cast<HDC>(w), ::GetSysColor(COLOR_BTNFACE));
      ::SetTextColor(reinterpret_cast<HDC>(w), ::GetSysColor(COLOR_BTNTEXT));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    // The window has no border of its own, so it paints a sunken edge around its whole client
    // area.
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window_, &paint);
      RECT bevel;
      ::GetClientRect(window_, &bevel);
      ::DrawEdge(dc, &bevel, BDR_SUNKENOUTER, BF_RECT);
      ::EndPaint(window_, &paint);
      return 0;
    }
    case WM_SHOWWINDOW:
      // Centred only the first time it is shown; later shows keep the window where it was.
      if (w != FALSE && !centred_) {
        centred_ = true;
        CentreOnMonitor(window_);
      }
      break;
    case WM_DPICHANGED:
      // HIWORD(w) is the new DPI; the suggested rectangle in `l` is not used, and SetDpi resizes
      // in place without moving.
      SetDpi(HIWORD(w));
      return 0;
    case WM_CLOSE:
      return 0;  // the buttons end the editing; the window stays
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, w, l);
}

void ExchangeEditor::Command(int id, int code) {
  switch (id) {
    case kPathFieldControl:
      if (code == EN_CHANGE) PathEdited();
      break;
    case kIntervalFieldControl:
      // Every change reaches the model as it stands, including partial text such as "" or "-".
      if (code == EN_CHANGE) model_.IntervalEdited(Utf8Of(TextOf(interval_)));
      // Setting the clamped text raises EN_CHANGE again, so the model also hears the clamped
      // value.
      if (code == EN_KILLFOCUS) IntervalLeft();
      break;
    case kOkButtonControl:
    case kCancelButtonControl:
      // Each button makes this one call; nothing here tells them apart.
      if (code == BN_CLICKED) model_.EndEditing();
      break;
    default:
      break;
  }
}

void ExchangeEditor::PathEdited() { model_.PathEdited(Utf8Of(TextOf(path_))); }

// With ',' as the separator, typing "12,5" is taken character by character, while Enter is refused
// and so beeps.
bool ExchangeEditor::IntervalTakes(UINT message, WPARAM w) const {
  if (message == WM_CHAR) {
    const auto c = static_cast<wchar_t>(w);
    if (c == L'\r' || c == L'\n') return false;
    // Control characters (Backspace, the clipboard's keys) keep their work.
    return c < L' ' || IntervalFieldTakes(c, decimal_separator_);
  }
  // Pasted text is held to the same characters as typed text.
  for (const wchar_t c : ClipboardText(window_)) {
    // A paste is refused as a whole if any character fails: "12a" pastes nothing.
    if (!IntervalFieldTakes(c, decimal_separator_)) return false;
  }
  return true;
}

LRESULT CALLBACK ExchangeEditor::IntervalKeys(HWND field, UINT message, WPARAM w, LPARAM l,
                                              UINT_PTR, DWORD_PTR self_data) {
  auto* self = reinterpret_cast<ExchangeEditor*>(self_data);
  switch (message) {
    case WM_GETDLGCODE:
      // Enter reaches the field, which refuses it, instead of the dialog
      // navigation.
      if (l != 0 && reinterpret_cast<const MSG*>(l)->wParam == VK_RETURN) {
        // The default dialog code is kept and all keys are added, only when the key is Enter.
        return DLGC_WANTALLKEYS | ::DefSubclassProc(field, message, w, l);
      }
      break;
    case WM_CHAR:
    case WM_PASTE:
      // A refused key or paste returns without reaching the edit control, so nothing is inserted.
      if (!self->IntervalTakes(message, w)) {
        ::MessageBeep(MB_OK);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(field, &ExchangeEditor::IntervalKeys, kIntervalSubclass);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(field, message, w, l);
}

// For example, "5" moved by +1 becomes "6", and "70000" moved by +1 is clamped to "60000".
void ExchangeEditor::IntervalStepped(int steps) {
  ::SetWindowTextW(interval_, SteppedInterval(TextOf(interval_), steps).c_str());
}

void ExchangeEditor::IntervalLeft() {
  // For example, "70000" becomes "60000" and "0" becomes "1"; text inside the bounds, or text that
  // is not a whole number, stays as it is.
  if (const std::optional<std::wstring> text = IntervalOnLeaving(TextOf(interval_))) {
    ::SetWindowTextW(interval_, text->c_str());
  }
}

void ExchangeEditor::ShowModel() {
  // The requests are taken, which clears them in the model, so each one is carried out once.
  const ExchangeEditorRequests requests = model_.TakeRequests();
  if (requests.show_and_activate) {
    ::ShowWindow(window_, SW_SHOW);
    ::SetForegroundWindow(window_);
  }
  if (requests.focus) {
    ::SetForegroundWindow(window_);
    ::SetActiveWindow(window_);
    ::SetFocus(*requests.focus == EditorField::kPath ? path_ : interval_);
  }
  // The timer is re-armed only when the due time changes, so repeated changes with the same due
  // time do not restart the countdown; with no due time the timer is killed.
  const std::optional<std::chrono::milliseconds> due = model_.NextDue();
  if (!due) {
    ::KillTimer(window_, kFocusReturnTimer);
  } else if (armed_for_ != due) {
    ::SetTimer(window_, kFocusReturnTimer, static_cast<UINT>(model_.TimeUntilDue().count()),
               nullptr);
  }
  // Records the due time the timer now stands for, and nothing when the timer is off.
  armed_for_ = due;
}

}  // namespace sobesednik::win32
