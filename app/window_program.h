// The window program: the executable that holds the windows and their
// toolkit, kept apart from the program on the PATH so that the knowledge
// commands and the console start without loading the toolkit's libraries
// (on Windows: so that the program on the PATH is a console program and the
// window program one of the GUI subsystem). The program hands its command
// line over to it when it opens its window. One file per system defines
// these (posix_window_program.cc, win32_window_program.cc).
#pragma once

#include <string>

#include "platform/status.h"

namespace sobesednik {

// Whether a window can be shown: on Linux a display to draw on, or a Qt
// platform chosen by hand (such as "offscreen"); on Windows always.
bool CanShowWindow();

// Where the window program is for the program file `executable`: on Linux
// ../libexec/sobesednik/sobesednik-window from the program's own folder, on
// Windows sobesednik-window.exe beside it; the same place in an installed
// tree and in the build tree, so an installed tree may be moved.
std::string WindowProgramPath(const std::string& executable);

// The program on the PATH as seen from the window program `window_executable`
// (../../bin/sobesednik from its folder on Linux, sobesednik.exe beside it on
// Windows), the inverse of WindowProgramPath: the file the window program
// takes for the program's own when it looks for the starter knowledge. In
// the Linux build tree that file does not exist, but its folder stands where
// the program's folder does.
std::string ProgramPathFromWindowProgram(const std::string& window_executable);

// Runs the window program found beside the running one in its place, handing
// it `argv` (on Windows the process's own command line) as it is and the
// environment: on Linux the process is replaced (execv); on Windows the
// window program is started, the console let go, and the process ends with
// the window program's exit code once it has ended. Returns only when that
// fails: an IoError whose message names the window program and the reason
// (it is missing, cannot be executed, or the running program's own file is
// unknown).
Status ExecWindowProgram(char** argv);

}  // namespace sobesednik
