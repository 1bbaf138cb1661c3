// The clipboard's text, as the fields that filter a paste read it.
#pragma once

#include <windows.h>

#include <string>

namespace sobesednik::win32 {

// The clipboard's Unicode text, opened on behalf of `owner`; "" when the
// clipboard holds no text or cannot be opened.
std::wstring ClipboardText(HWND owner);

}  // namespace sobesednik::win32
