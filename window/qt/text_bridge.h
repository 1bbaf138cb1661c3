// Where the engine's CP1251 text meets Qt's Unicode strings: the dialog
// view's lines, which the widget takes from the engine as they are, and the
// input fields' test of what CP1251 can hold. The models give every other
// text in UTF-8.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace sobesednik {

// CP1251 bytes as a Qt string. Every byte has a character, so nothing is lost.
QString ToQt(std::string_view cp1251);

// Whether CP1251 has a byte for `c` (a whole character, not half a surrogate
// pair).
bool FitsCp1251(char32_t c);

}  // namespace sobesednik
