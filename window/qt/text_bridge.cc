// CP1251 and Qt strings, through the program's own code page tables, so the
// window needs no codec of Qt's.
#include "window/qt/text_bridge.h"

#include "text/cp1251.h"

namespace sobesednik {

QString ToQt(std::string_view cp1251) { return QString::fromStdString(Cp1251ToUtf8(cp1251)); }

bool FitsCp1251(char32_t c) { return UnicodeToCp1251(c) >= 0; }

}  // namespace sobesednik
