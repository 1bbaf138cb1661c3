// The font of the program's windows.
#include "window/qt/control_font.h"

namespace sobesednik {

QFont ControlFont() {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

}  // namespace sobesednik
