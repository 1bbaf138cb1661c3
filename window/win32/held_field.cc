// Held fields: a subclass that filters what comes in.
#include "window/win32/held_field.h"

// After windows.h, whose types it uses.
#include <commctrl.h>

#include <string>

#include "text/cp1251.h"
#include "window/win32/clipboard_text.h"
#include "window/win32/field_text.h"

namespace sobesednik::win32 {
namespace {

constexpr UINT_PTR kSubclass = 4;

std::wstring Kept(const wchar_t* text, FieldRule rule) {
  const FieldText field{text == nullptr ? L"" : text, 0};
  return (rule == FieldRule::kTypedPhrase ? KeepTypedPhrase(field) : KeepCp1251(field)).text;
}

LRESULT CALLBACK HeldProcedure(HWND field, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                               DWORD_PTR rule_data) {
  const auto rule = static_cast<FieldRule>(rule_data);
  switch (message) {
    case WM_CHAR: {
      // C0 characters are keys (Backspace, the clipboard's keys) and keep
      // their work; any other character comes in only when the rule takes it
      // on its own (the DEL of Ctrl+Backspace does not; half a surrogate
      // pair is never a CP1251 character).
      const auto c = static_cast<wchar_t>(w);
      const bool takes =
          rule == FieldRule::kTypedPhrase ? TypedPhraseTakes(c) : UnicodeToCp1251(c) >= 0;
      if (c >= L' ' && !takes) return 0;
      break;
    }
    case WM_PASTE: {
      const std::wstring kept = Kept(ClipboardText(field).c_str(), rule);
      return ::SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(kept.c_str()));
    }
    case EM_REPLACESEL:
    case WM_SETTEXT: {
      const std::wstring kept = Kept(reinterpret_cast<const wchar_t*>(l), rule);
      return ::DefSubclassProc(field, message, w, reinterpret_cast<LPARAM>(kept.c_str()));
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(field, &HeldProcedure, kSubclass);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(field, message, w, l);
}

}  // namespace

void HoldField(HWND field, FieldRule rule) {
  if (field == nullptr) return;
  ::SetWindowSubclass(field, &HeldProcedure, kSubclass, static_cast<DWORD_PTR>(rule));
}

}  // namespace sobesednik::win32
