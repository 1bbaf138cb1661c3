// The running process's own place in the operating system: its arguments in
// UTF-8, the folders and the file the data folder's choice starts from, and
// entering a folder. One file per system defines them (posix_process.cc,
// win32_process.cc); data_folder_choice.h declares the data folder's part.
#pragma once

#include <string>
#include <vector>

#include "platform/status.h"

namespace sobesednik {

// The program's arguments after its name, in UTF-8: `argv` as it is on
// Linux, the wide command line converted on Windows, whose `argv` is in the
// ANSI code page. Cannot fail.
std::vector<std::string> ProcessArguments(int argc, char** argv);

// Makes `path` the working folder. On failure returns an IoError with the
// system's reason and the working folder stays as it was.
Status EnterFolder(const std::string& path);

}  // namespace sobesednik
