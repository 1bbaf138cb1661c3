// Where the program's windows first appear: in the middle of the screen.
#pragma once

class QWidget;

namespace sobesednik {

// Moves `window`, frame and all, to the middle of the available area of its
// screen. Does nothing when it has no screen.
void CentreOnScreen(QWidget* window);

}  // namespace sobesednik
