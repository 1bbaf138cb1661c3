// The running process's own place in the operating system: its arguments in
// UTF-8, the folders and the file the data folder's choice starts from, and
// entering a folder. One file per system defines them (posix_process.cc,
// win32_process.cc); data_folder_choice.h declares the data folder's part.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace sobesednik {

// The program's arguments after its name, in UTF-8: `argv` as it is on
// Linux, the wide command line converted on Windows, whose `argv` is in the
// ANSI code page. Cannot fail.
std::vector<std::string> ProcessArguments(int argc, char** argv);

// The user's own data folder, the last choice of the data folder, as the
// help names it: "$XDG_DATA_HOME/sobesednik (~/.local/share/sobesednik)" on
// Linux, "%APPDATA%\Sobesednik" on Windows.
std::string_view UserDataFolderName();

// Why the user's own data folder is unknown when the process found nothing
// that names it, as the failure to choose a data folder says it: the
// variables Linux reads, the folder Windows gives.
std::string_view UnknownUserDataFolderReason();

// Makes `path` the working folder. On failure returns an IoError with the
// system's reason and the working folder stays as it was.
Status EnterFolder(const std::string& path);

}  // namespace sobesednik
