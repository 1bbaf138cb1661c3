// RunWindow: the program with its main window, from the application object
// to the end of the message loop.
#pragma once

#include "engine/conversation.h"

namespace sobesednik {

// Creates the application, the error reporter and the main window over
// `conversation`, shows the window and runs the message loop until the window
// closes. Returns the process's exit code.
int RunWindow(Conversation& conversation, int& argc, char** argv);

}  // namespace sobesednik
