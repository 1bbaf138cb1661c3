// Sizes at the window's DPI: the windows are laid out in pixels at 96 DPI
// and scaled to the DPI of the monitor they stand on, with the program's
// font at the same scale; and a window centred on its monitor.
#pragma once

#include <windows.h>

namespace sobesednik::win32 {

// The window's DPI (96 when the system does not tell it).
UINT WindowDpi(HWND window);

// `pixels` at 96 DPI in pixels at `dpi`.
int Scaled(int pixels, UINT dpi);

// The font of the program's windows at `dpi`: Tahoma, 8 points. Null when
// it cannot be made; the caller deletes it.
HFONT CreateControlFont(UINT dpi);

// Moves `window` to the middle of the work area of its monitor. Cannot fail.
void CentreOnMonitor(HWND window);

// The window rect of a window of styles `style` and `ex_style`, with a menu
// bar when `menu`, whose client area is `width` x `height` at `dpi`.
SIZE WindowSizeFor(int width, int height, DWORD style, DWORD ex_style, bool menu, UINT dpi);

}  // namespace sobesednik::win32
