// Text fields held to a rule at their door: every character typed
// (WM_CHAR), pasted (WM_PASTE) or put in by a program (EM_REPLACESEL,
// WM_SETTEXT) goes through the rule of field_text.h before the edit control
// takes it, so the control never holds, nor reports, a character the rule
// drops. Nothing is changed afterwards: an edit control's text is never
// rewritten from within its own notification.
#pragma once

#include <windows.h>

namespace sobesednik::win32 {

enum class FieldRule {
  kTypedPhrase,  // the input field: the typed-phrase rule (with EM_LIMITTEXT 255)
  kCp1251,       // the exchange path: CP1251 characters only
};

// Holds the edit control `field` to `rule` from now on. Cannot fail: a
// control that cannot be subclassed keeps every character.
void HoldField(HWND field, FieldRule rule);

}  // namespace sobesednik::win32
