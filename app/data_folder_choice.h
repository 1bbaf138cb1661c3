// The data folder: the folder that holds the knowledge folder "Base" and,
// by default, the exchange file "Txt.Dat" beside it.
//
// The choice, first that applies: the folder given with --data; the working
// folder when it holds "Base" (so two copies started in one folder share it);
// the user's own data folder, $XDG_DATA_HOME/sobesednik or, without that
// variable, ~/.local/share/sobesednik (on Windows %APPDATA%\Sobesednik). A
// chosen folder without "Base" gets a copy of the starter knowledge installed
// with the program, found relative to the program itself
// (../share/sobesednik/Base; on Windows the folder "starter" beside the
// .exe), so an installed tree may be moved. An existing "Base" is never
// written over.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "platform/status.h"

namespace sobesednik {

// What the choice looks at; every path absolute, UTF-8, "/" between folders.
struct DataFolderInputs {
  std::string data_option;     // --data as given (relative to working_folder), "" when absent
  std::string working_folder;  // the folder the program was started in
  std::string xdg_data_home;   // $XDG_DATA_HOME; "" or a relative path count as unset
  std::string home;            // $HOME
  std::string executable;      // the running program's own file
  std::string app_data;        // Windows: the user's roaming application data folder
};

// Why a folder was chosen.
enum class DataFolderReason { kOption, kWorkingFolder, kUserFolder };

struct DataFolder {
  std::string path;  // absolute
  DataFolderReason reason = DataFolderReason::kUserFolder;
  bool seeded = false;  // the starter knowledge was copied there on this start
};

// Chooses the data folder and gives it a "Base" when it has none, creating
// the user's data folder and its parents as needed (never the folder of
// --data, which must exist). On failure (the --data folder is missing, no
// home folder is known, no starter knowledge is installed, a folder or a copy
// cannot be made) returns an IoError naming the folder; a copy that failed
// half-way leaves no "Base", so the next start tries again.
Status ChooseDataFolder(FileSystem& fs, const DataFolderInputs& inputs, DataFolder* chosen);

// The inputs of the running process: its working folder, its environment and
// its own file (/proc/self/exe; on Windows %APPDATA% and the .exe). Paths the
// process cannot learn are left empty. Defined per system (app/process.h).
DataFolderInputs ProcessDataFolderInputs(std::string data_option);

// What the program does first: chooses the data folder for the running
// process (`inputs`, normally ProcessDataFolderInputs of its --data value) on
// the operating system's file system and makes it the working folder, so that
// "Base" and the default exchange file are found there. *working_folder
// receives the folder the process was started in. On failure returns the
// reason, to be shown as it is, and the working folder stays as it was.
Status EnterDataFolder(const DataFolderInputs& inputs, DataFolder* chosen,
                       std::string* working_folder);

// Where the starter knowledge is for the program file `executable`. Defined
// per system (app/process.h).
std::string StarterKnowledgePath(const std::string& executable);

// The line the console prints on standard error about the choice, UTF-8,
// ending with a newline.
std::string DescribeDataFolder(const DataFolder& chosen);

// The exchange path given on the command line (CP1251, as the editor's path
// field holds it), made to mean from `data_folder` what it meant in
// `working_folder`: a relative path becomes absolute, written as the system
// writes paths (ShownPath), unless the two folders are one. Fails (an IoError) when the absolute
// path has a character that code page 1251 cannot hold; *path is then unchanged.
Status ExchangePathFromDataFolder(const std::string& working_folder, const std::string& data_folder,
                                  std::string* path);

// `path` relative to `base` made absolute and its "." and ".." parts
// resolved by name; an absolute `path` keeps only the latter.
std::string AbsolutePath(const std::string& base, const std::string& path);

}  // namespace sobesednik
