// The Qt view's program: RunWindow (window/run_window.h) with the Qt
// application, and the program's icon.
#pragma once

#include <QIcon>

#include "window/run_window.h"

namespace sobesednik {

// The program's icon in every size drawn for it (16 to 256 pixels), from the
// resources compiled into the program; cannot fail.
QIcon ProgramIcon();

}  // namespace sobesednik
