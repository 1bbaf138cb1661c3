// RunWindow: the window program's front end, from the toolkit's start to the
// end of its message loop. Each view defines it: window/qt/window_app.cc on
// Linux, window/win32/window_app.cc on Windows.
#pragma once

#include "engine/clock.h"
#include "engine/conversation.h"

namespace sobesednik {

// Starts the toolkit, creates the models of the main window and the exchange
// editor over `conversation`, joined, and their windows (the editor hidden),
// shows the main window and runs the message loop until it closes. Returns
// the process's exit code.
//
// Qt: the application is named as the desktop entry and the icon are, so
// desktops match its windows to them, and it takes its own options from
// `argc` and `argv`. Win32: the RichEdit control (msftedit.dll) and the
// common controls are loaded first; `argc` and `argv` are not read; when a
// window cannot be created a message box says why and the code is 1.
int RunWindow(Conversation& conversation, Clock& clock, int& argc, char** argv);

}  // namespace sobesednik
