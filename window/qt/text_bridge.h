// Where the engine's CP1251 text meets Qt's Unicode strings. Every string
// that crosses between the window and the engine passes through here.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace sobesednik {

// CP1251 bytes as a Qt string. Every byte has a character, so nothing is lost.
QString ToQt(std::string_view cp1251);

// A Qt string as CP1251 bytes. A character that CP1251 cannot hold becomes "?"
// (the input field lets no such character in).
std::string FromQt(const QString& text);

// Whether CP1251 has a byte for `c` (a whole character, not half a surrogate
// pair).
bool FitsCp1251(char32_t c);

}  // namespace sobesednik
