// Conversions between the program's UTF-8 and Windows' UTF-16, in which the
// system takes paths, arguments and console text.
#pragma once

#include <string>
#include <string_view>

namespace sobesednik {

// The UTF-16 form of `utf8`. Bytes that are not UTF-8 become U+FFFD. Cannot
// fail.
std::wstring Utf16Of(std::string_view utf8);

// The UTF-8 form of `wide`. Unpaired surrogates become U+FFFD. Cannot fail.
std::string Utf8Of(std::wstring_view wide);

}  // namespace sobesednik
