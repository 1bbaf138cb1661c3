// The font of the program's windows: a plain sans-serif at 8 points.
#pragma once

#include <QFont>

namespace sobesednik {

// Liberation Sans 8 pt, about 11 pixels high; any sans-serif where that font
// is missing.
QFont ControlFont();

}  // namespace sobesednik
