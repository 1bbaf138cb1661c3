// The pointer's shape over a control: the main window shows the "forbidden"
// pointer over everything but the places that take a click or text.
#pragma once

#include <windows.h>

namespace sobesednik::win32 {

// Over `control` the pointer takes the shape `cursor` (a system cursor such
// as IDC_NO), whatever the control's class would show. Cannot fail: a
// control that cannot be subclassed keeps its own pointer.
void SetControlCursor(HWND control, const wchar_t* cursor);

}  // namespace sobesednik::win32
