// The rules of the exchange editor's interval field, a whole number of
// milliseconds typed as text with up and down arrows beside it.
//
// The field holds text, not a number: the user may leave it empty, with a
// sign alone or with a fraction while typing, and the exchange reads that
// text whenever it needs the interval (exchange/interval.h). Typed and pasted
// characters are limited to digits, the two signs and the decimal
// separator; a whole number out of 1 to 60000 is brought to the nearer bound
// when the field loses the focus.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sobesednik::win32 {

// Whether the field takes the character `c`, `decimal_separator` being the
// user's decimal separator. Cannot fail.
bool IntervalFieldTakes(wchar_t c, wchar_t decimal_separator);

// The text after the arrows moved the value of `text` by `steps`: the
// whole number it reads as (1 when it reads as none) plus `steps`, brought
// into 1 to 60000. Cannot fail.
std::wstring SteppedInterval(std::wstring_view text, int steps);

// The text the field takes when it loses the focus: the nearer bound for a
// whole number out of 1 to 60000; nothing when the text stays.
std::optional<std::wstring> IntervalOnLeaving(std::wstring_view text);

}  // namespace sobesednik::win32
