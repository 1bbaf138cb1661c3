// The pointer's shape through a subclass that answers WM_SETCURSOR over the
// control's client area.
#include "window/win32/control_cursor.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

namespace sobesednik::win32 {
namespace {

constexpr UINT_PTR kSubclass = 2;

LRESULT CALLBACK CursorProcedure(HWND control, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                 DWORD_PTR cursor) {
  if (message == WM_SETCURSOR && LOWORD(l) == HTCLIENT) {
    ::SetCursor(reinterpret_cast<HCURSOR>(cursor));
    return TRUE;
  }
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(control, &CursorProcedure, kSubclass);
  return ::DefSubclassProc(control, message, w, l);
}

}  // namespace

void SetControlCursor(HWND control, const wchar_t* cursor) {
  if (control == nullptr) return;
  const HCURSOR shape = ::LoadCursorW(nullptr, cursor);
  ::SetWindowSubclass(control, &CursorProcedure, kSubclass, reinterpret_cast<DWORD_PTR>(shape));
}

}  // namespace sobesednik::win32
