// Sizes at the window's DPI, through the per-monitor DPI calls of Windows 10.
#include "window/win32/window_scale.h"

namespace sobesednik::win32 {

// Scales layout sizes given in pixels at 96 DPI to a window's DPI, builds the Tahoma control font
// at that DPI, finds the outer window size for a wanted client area, and centres a window in its
// monitor's work area. WindowDpi gives the dpi the other functions take, falling back to 96 for a
// null window or a zero answer.
UINT WindowDpi(HWND window) {
  const UINT dpi = window != nullptr ? ::GetDpiForWindow(window) : 0;
  return dpi == 0 ? USER_DEFAULT_SCREEN_DPI : dpi;
}

// MulDiv rounds to the nearest pixel: 10 pixels at 144 DPI gives 1440 / 96 = 15.
int Scaled(int pixels, UINT dpi) {
  return ::MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

HFONT CreateControlFont(UINT dpi) {
  // A negative height asks for that character height in pixels: 8 points at 96 DPI is MulDiv(8,
  // 96, 72) = 768 / 72 ≈ 10.67, rounded to 11.
  return ::CreateFontW(-::MulDiv(8, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                       FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
}

void CentreOnMonitor(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  // If the monitor or window rect cannot be read, the window stays where it is.
  if (!::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  RECT frame;
  if (!::GetWindowRect(window, &frame)) return;
  const RECT& area = monitor.rcWork;
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  ::SetWindowPos(window, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE WindowSizeFor(int width, int height, DWORD style, DWORD ex_style, bool menu, UINT dpi) {
  // The scaled client area starts at the origin, so the adjusted rect's width and height are the
  // outer size.
  RECT rect{0, 0, Scaled(width, dpi), Scaled(height, dpi)};
  ::AdjustWindowRectExForDpi(&rect, style, menu ? TRUE : FALSE, ex_style, dpi);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace sobesednik::win32
