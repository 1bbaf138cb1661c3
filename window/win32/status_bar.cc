// StatusBar: the status window's parts set by hand at their fixed widths.
#include "window/win32/status_bar.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <cmath>

#include "platform/win32_utf16.h"
#include "window/layouts.h"

namespace sobesednik::win32 {
namespace {

constexpr int kGap = 2;  // between two panels

}  // namespace

StatusBar::StatusBar(HWND parent, int id) {
  bar_ = ::CreateWindowExW(
      0, STATUSCLASSNAMEW, L"",
      WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER | SBARS_TOOLTIPS, 0,
      0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
}

void StatusBar::Place(const RECT& rect, double scale) {
  if (bar_ == nullptr) return;
  ::MoveWindow(bar_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  // Each part is given by its right edge; the last reaches the bar's end.
  int edges[kPanels];
  int left = 0;
  for (int i = 0; i < kPanels - 1; ++i) {
    left += static_cast<int>(std::lround(kStatusPanelWidths[static_cast<size_t>(i)] * scale));
    edges[i] = left;
    left += static_cast<int>(std::lround(kGap * scale));
  }
  edges[kPanels - 1] = -1;
  ::SendMessageW(bar_, SB_SETPARTS, kPanels, reinterpret_cast<LPARAM>(edges));
  ::SendMessageW(bar_, SB_SETMINHEIGHT, static_cast<WPARAM>(rect.bottom - rect.top), 0);
}

void StatusBar::SetPanelText(int index, const std::string& text) {
  if (bar_ == nullptr || index < 0 || index >= kPanels) return;
  if (PanelText(index) == text) return;
  const std::wstring wide = Utf16Of(text);
  ::SendMessageW(bar_, SB_SETTEXTW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(wide.c_str()));
  // Shown only while the panel is too narrow for the text.
  ::SendMessageW(bar_, SB_SETTIPTEXTW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(wide.c_str()));
}

std::string StatusBar::PanelText(int index) const {
  if (bar_ == nullptr || index < 0 || index >= kPanels) return {};
  const LRESULT length = ::SendMessageW(bar_, SB_GETTEXTLENGTHW, static_cast<WPARAM>(index), 0);
  std::wstring text(static_cast<size_t>(LOWORD(length)) + 1, L'\0');
  ::SendMessageW(bar_, SB_GETTEXTW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
  text.resize(LOWORD(length));
  return Utf8Of(text);
}

}  // namespace sobesednik::win32
