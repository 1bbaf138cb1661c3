// Reading the clipboard's text.
#include "window/win32/clipboard_text.h"

namespace sobesednik::win32 {

// Opens the clipboard for `owner`, copies its CF_UNICODETEXT up to the terminator while the memory
// is locked, then unlocks and closes; any failed step leaves "".
std::wstring ClipboardText(HWND owner) {
  std::wstring text;
  if (!::OpenClipboard(owner)) return text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = chars;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

}  // namespace sobesednik::win32
