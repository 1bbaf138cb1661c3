// The window program on Linux: whether there is a display, finding the
// window program beside the running one and handing over to it with execv.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/data_folder_choice.h"
#include "app/window_program.h"

namespace sobesednik {

bool CanShowWindow() {
  // Any one of these variables set to a non-empty value is enough. A variable set to an empty
  // value, such as DISPLAY=, counts as absent.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

std::string WindowProgramPath(const std::string& executable) {
  const std::string bin = std::filesystem::path(executable).parent_path().string();
  // For /usr/bin/sobesednik the folder is /usr/bin, joined with
  // "../libexec/sobesednik/sobesednik-window".
  return AbsolutePath(bin, "../libexec/sobesednik/sobesednik-window");
}

std::string ProgramPathFromWindowProgram(const std::string& window_executable) {
  const std::string libexec = std::filesystem::path(window_executable).parent_path().string();
  // Climbs two folders from the window program's folder: /usr/libexec/sobesednik/sobesednik-window
  // gives "/usr/libexec/sobesednik" joined with "../../bin/sobesednik".
  return AbsolutePath(libexec, "../../bin/sobesednik");
}

Status ExecWindowProgram(char** argv) {
  std::error_code error;
  // Uses the running file itself, not argv[0], so the result does not depend on how the program
  // was started.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return Status::IoError("the program's own file is unknown (/proc/self/exe: " + error.message() +
                           ")");
  }
  const std::string window = WindowProgramPath(self.string());
  ::execv(window.c_str(), argv);
  // execv comes back only on failure. errno is saved before the message is built, because the
  // string work could change it.
  const int reason = errno;
  return Status::IoError(window + ": " + std::strerror(reason));
}

}  // namespace sobesednik
