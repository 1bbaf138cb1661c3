// The window program: the executable that holds the windows and their
// toolkit, kept apart from the program on the PATH so that the knowledge
// commands and the console start without loading the toolkit's libraries.
// The program hands its command line over to it when it opens its window.
#pragma once

#include <string>

#include "knowledge/status.h"

namespace sobesednik {

// Where the window program is for the program file `executable`:
// ../libexec/sobesednik/sobesednik-window from the program's own folder, the
// same place in an installed tree and in the build tree, so an installed tree
// may be moved.
std::string WindowProgramPath(const std::string& executable);

// The program on the PATH as seen from the window program `window_executable`
// (../../bin/sobesednik from its folder), the inverse of WindowProgramPath: the
// file the window program takes for the program's own when it looks for the
// starter knowledge. In the build tree that file does not exist, but its
// folder stands where the program's folder does.
std::string ProgramPathFromWindowProgram(const std::string& window_executable);

// Replaces the running process with the window program found beside it (from
// /proc/self/exe), handing it `argv` as it is and the environment. Returns
// only when that fails: an IoError whose message names the window program and
// the reason (it is missing, cannot be executed, or the running program's own
// file is unknown).
Status ExecWindowProgram(char** argv);

}  // namespace sobesednik
