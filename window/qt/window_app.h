// RunWindow: the program with its windows, from the application object to
// the end of the message loop.
#pragma once

#include <QIcon>

#include "engine/clock.h"
#include "engine/conversation.h"

namespace sobesednik {

// Creates the application (named as the desktop entry and the icon are, so
// desktops match its windows to them), the models of the main window and the
// exchange editor over `conversation`, joined, and their windows (the editor
// hidden), shows the main window and runs the message loop until it closes.
// Returns the process's exit code.
int RunWindow(Conversation& conversation, Clock& clock, int& argc, char** argv);

// The program's icon in every size drawn for it (16 to 256 pixels), from the
// resources compiled into the program; cannot fail.
QIcon ProgramIcon();

}  // namespace sobesednik
