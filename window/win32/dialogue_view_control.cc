// DialogueViewControl: each line a paragraph of the RichEdit control, its
// characters in the line's colour.
#include "window/win32/dialogue_view_control.h"

#include <richedit.h>

#include "platform/win32_utf16.h"
#include "text/cp1251.h"

namespace sobesednik::win32 {
namespace {

CHARFORMAT2W ColourFormat(COLORREF colour) {
  CHARFORMAT2W format{};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_COLOR;
  format.crTextColor = colour;
  return format;
}

}  // namespace

DialogueViewControl::DialogueViewControl(const DialogueView& model, HWND parent, int id) {
  control_ = ::CreateWindowExW(
      0, MSFTEDIT_CLASS, L"",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
          ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL | ES_NOHIDESEL,
      0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  if (control_ == nullptr) return;
  // No undo of its own, no wrapping, no limit but the model's.
  ::SendMessageW(control_, EM_SETUNDOLIMIT, 0, 0);
  ::SendMessageW(control_, EM_SETTARGETDEVICE, 0, 1);
  ::SendMessageW(control_, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
  ::SendMessageW(control_, EM_SETEVENTMASK, 0, 0);
  SetBackground(background_);
  for (int i = 0; i < model.Count(); ++i) LineAdded(model.Line(i), model.LineColour(i));
}

void DialogueViewControl::SetBackground(COLORREF colour) {
  background_ = colour;
  if (control_ != nullptr) ::SendMessageW(control_, EM_SETBKGNDCOLOR, 0, colour);
}

CHARRANGE DialogueViewControl::LineRange(int index) const {
  const auto start =
      static_cast<LONG>(::SendMessageW(control_, EM_LINEINDEX, static_cast<WPARAM>(index), 0));
  const auto length =
      static_cast<LONG>(::SendMessageW(control_, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
  return CHARRANGE{start, start + length};
}

void DialogueViewControl::Select(LONG from, LONG to) const {
  CHARRANGE range{from, to};
  ::SendMessageW(control_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

void DialogueViewControl::Replace(const std::wstring& text) const {
  ::SendMessageW(control_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string DialogueViewControl::LineText(int index) const {
  if (control_ == nullptr || index < 0 || index >= lines_) return {};
  const CHARRANGE range = LineRange(index);
  std::wstring text(static_cast<size_t>(range.cpMax - range.cpMin) + 1, L'\0');
  TEXTRANGEW request{range, text.data()};
  const auto n = ::SendMessageW(control_, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&request));
  text.resize(static_cast<size_t>(n));
  return Utf8Of(text);
}

COLORREF DialogueViewControl::LineColour(int index) const {
  if (control_ == nullptr || index < 0 || index >= lines_) return RGB(0, 0, 0);
  const CHARRANGE range = LineRange(index);
  // An empty line's colour is that of the line break before it, which took
  // the line's colour; the first line's is that of its start.
  if (range.cpMax > range.cpMin) {
    Select(range.cpMin, range.cpMin + 1);
  } else if (index > 0) {
    Select(range.cpMin - 1, range.cpMin);
  } else {
    Select(range.cpMin, range.cpMin);
  }
  CHARFORMAT2W format{};
  format.cbSize = sizeof(format);
  ::SendMessageW(control_, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  return format.crTextColor;
}

void DialogueViewControl::LineAdded(const std::string& text, Rgb colour) {
  if (control_ == nullptr) return;
  GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
  const auto end = static_cast<LONG>(
      ::SendMessageW(control_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
  Select(end, end);
  CHARFORMAT2W format = ColourFormat(RGB(colour.r, colour.g, colour.b));
  // The line break takes the new line's colour, so an empty line has one.
  ::SendMessageW(control_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  Replace((lines_ > 0 ? L"\r" : L"") + Utf16Of(Cp1251ToUtf8(text)));
  ++lines_;
  // Follow the conversation: the newest line in sight, at the left edge.
  ::SendMessageW(control_, WM_VSCROLL, SB_BOTTOM, 0);
  ::SendMessageW(control_, WM_HSCROLL, SB_LEFT, 0);
}

void DialogueViewControl::LineRemoved(int index) {
  if (control_ == nullptr || index < 0 || index >= lines_) return;
  if (lines_ == 1) {
    Cleared();
    return;
  }
  // Take the line with the break before it (or, for the first, after it).
  const CHARRANGE range = LineRange(index);
  if (index > 0) {
    Select(range.cpMin - 1, range.cpMax);
  } else {
    Select(range.cpMin, range.cpMax + 1);
  }
  Replace(L"");
  --lines_;
}

void DialogueViewControl::Cleared() {
  if (control_ == nullptr) return;
  ::SetWindowTextW(control_, L"");
  lines_ = 0;
}

}  // namespace sobesednik::win32
