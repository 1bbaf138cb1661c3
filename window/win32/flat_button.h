// Flat buttons: an owner-drawn push button that shows its caption on the
// window's own colour, raised while the pointer is over it and sunken while
// pressed; disabled, its caption is grey.
#pragma once

#include <windows.h>

namespace sobesednik::win32 {

// Creates the flat button `caption` as child `id` of `parent`, its caption
// drawn in `text` while enabled. Returns null when it cannot be created.
HWND CreateFlatButton(HWND parent, int id, const wchar_t* caption, COLORREF text);

// Draws the flat button of `item` (WM_DRAWITEM) on `background`. Cannot fail.
void DrawFlatButton(const DRAWITEMSTRUCT& item, COLORREF background);

}  // namespace sobesednik::win32
