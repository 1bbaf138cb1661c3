// The process on Linux: its arguments as given, $XDG_DATA_HOME and $HOME,
// /proc/self/exe, and chdir(2).
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/data_folder_choice.h"
#include "app/process.h"

namespace sobesednik {

// Drops argv[0]. On Linux the arguments are kept byte for byte, with no conversion.
std::vector<std::string> ProcessArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

DataFolderInputs ProcessDataFolderInputs(std::string data_option) {
  DataFolderInputs inputs;
  inputs.data_option = std::move(data_option);
  std::error_code error;
  // The error_code overloads do not throw. If the working folder or /proc/self/exe cannot be read,
  // the field is left empty instead.
  inputs.working_folder = std::filesystem::current_path(error).string();
  // An unset variable leaves its field empty.
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) inputs.xdg_data_home = xdg;
  if (const char* home = std::getenv("HOME")) inputs.home = home;
  inputs.executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
  return inputs;
}

std::string StarterKnowledgePath(const std::string& executable) {
  const std::string bin = std::filesystem::path(executable).parent_path().string();
  // Joins the program's folder with the relative path: /usr/bin/sobesednik gives "/usr/bin" joined
  // with "../share/sobesednik/Base".
  return AbsolutePath(bin, "../share/sobesednik/Base");
}

std::string_view UserDataFolderName() {
  return "$XDG_DATA_HOME/sobesednik (~/.local/share/sobesednik)";
}

std::string_view UnknownUserDataFolderReason() {
  return "neither XDG_DATA_HOME nor HOME names a folder";
}

Status EnterFolder(const std::string& path) {
  // errno is read at once after chdir fails, and strerror turns it into the reason text.
  if (::chdir(path.c_str()) != 0) return Status::IoError(std::strerror(errno));
  return Status::Ok();
}

}  // namespace sobesednik
