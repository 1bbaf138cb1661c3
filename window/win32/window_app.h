// RunWindow: the program with its windows on Windows, from the common
// controls to the end of the message loop.
#pragma once

#include "engine/clock.h"
#include "engine/conversation.h"

namespace sobesednik {

// Loads the RichEdit control (msftedit.dll) and the common controls, creates
// the models of the main window and the exchange editor over
// `conversation`, joined, and their windows (the editor hidden), shows the
// main window and runs the message loop until it closes. Returns the
// process's exit code: 1, after a message box saying why, when a window
// cannot be created. `argc` and `argv` are not read.
int RunWindow(Conversation& conversation, Clock& clock, int& argc, char** argv);

}  // namespace sobesednik
