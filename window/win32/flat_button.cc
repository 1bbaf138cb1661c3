// Flat buttons: hover tracked by a subclass, drawing with DrawEdge.
#include "window/win32/flat_button.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <iterator>

namespace sobesednik::win32 {
namespace {

// The id that pairs FlatButtonProcedure with a button.
constexpr UINT_PTR kSubclass = 1;
// The caption colour of a disabled button.
constexpr COLORREF kGrayText = RGB(128, 128, 128);
// The button's window properties: its caption colour and whether the
// pointer is over it.
constexpr wchar_t kTextColour[] = L"SobesednikTextColour";
// The property is present only while the pointer is over the button.
constexpr wchar_t kHot[] = L"SobesednikHot";

// The first move over the button sets kHot, asks for one WM_MOUSELEAVE and repaints; later moves
// do nothing until the leave clears kHot.
LRESULT CALLBACK FlatButtonProcedure(HWND button, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                     DWORD_PTR) {
  switch (message) {
    case WM_MOUSEMOVE:
      if (::GetPropW(button, kHot) == nullptr) {
        ::SetPropW(button, kHot, reinterpret_cast<HANDLE>(1));
        // TME_LEAVE reports a single leave, so tracking is asked for again on each new entry.
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, button, 0};
        ::TrackMouseEvent(&track);
        ::InvalidateRect(button, nullptr, FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      ::RemovePropW(button, kHot);
      ::InvalidateRect(button, nullptr, FALSE);
      break;
    // Both properties are removed before the window goes, together with the subclass itself.
    case WM_NCDESTROY:
      ::RemovePropW(button, kHot);
      ::RemovePropW(button, kTextColour);
      ::RemoveWindowSubclass(button, &FlatButtonProcedure, kSubclass);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(button, message, w, l);
}

}  // namespace

HWND CreateFlatButton(HWND parent, int id, const wchar_t* caption, COLORREF text) {
  HWND button = ::CreateWindowExW(
      0, WC_BUTTONW, caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW | BS_NOTIFY, 0, 0,
      0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  // With no button, no property or subclass is set.
  if (button == nullptr) return nullptr;
  // A colour is stored one above its value, so black is not "none".
  ::SetPropW(button, kTextColour, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(text) + 1));
  ::SetWindowSubclass(button, &FlatButtonProcedure, kSubclass, 0);
  return button;
}

void DrawFlatButton(const DRAWITEMSTRUCT& item, COLORREF background) {
  RECT rect = item.rcItem;
  HBRUSH brush = ::CreateSolidBrush(background);
  ::FillRect(item.hDC, &rect, brush);
  ::DeleteObject(brush);
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  // Read from the property that the subclass keeps.
  const bool hot = ::GetPropW(item.hwndItem, kHot) != nullptr;
  // Pressed takes precedence over hot, and a disabled button is drawn flat with no edge at all.
  if (!disabled && pressed) {
    ::DrawEdge(item.hDC, &rect, BDR_SUNKENOUTER, BF_RECT);
  } else if (!disabled && hot) {
    ::DrawEdge(item.hDC, &rect, BDR_RAISEDINNER, BF_RECT);
  }
  const auto stored = reinterpret_cast<UINT_PTR>(::GetPropW(item.hwndItem, kTextColour));
  // A stored 0 means there is no property, so the system's button text colour is used; black,
  // RGB(0,0,0), is stored as 1 and read back as 0.
  const COLORREF text =
      stored == 0 ? ::GetSysColor(COLOR_BTNTEXT) : static_cast<COLORREF>(stored - 1);
  // Captions longer than 63 characters are cut off.
  wchar_t caption[64] = {};
  ::GetWindowTextW(item.hwndItem, caption, static_cast<int>(std::size(caption)));
  ::SetBkMode(item.hDC, TRANSPARENT);
  ::SetTextColor(item.hDC, disabled ? kGrayText : text);
  // While pressed, the caption moves one pixel right and down, as if pushed in.
  if (pressed) ::OffsetRect(&rect, 1, 1);
  ::DrawTextW(item.hDC, caption, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The keyboard's focus, which Tab brings.
  if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
    // The focus rectangle is drawn two pixels inside the button's edge.
    RECT focus = item.rcItem;
    ::InflateRect(&focus, -2, -2);
    ::DrawFocusRect(item.hDC, &focus);
  }
}

}  // namespace sobesednik::win32
