// The process on Windows: its wide command line, %APPDATA% (from
// SHGetKnownFolderPath), its own .exe (GetModuleFileNameW), and
// SetCurrentDirectoryW; every path converted between UTF-16 and UTF-8.
#include <windows.h>
// After windows.h, whose types they use.
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "app/data_folder_choice.h"
#include "app/process.h"
#include "platform/win32_paths.h"
#include "platform/win32_utf16.h"

namespace sobesednik {
namespace {

// A path the system gave, with "/" between its folders as the program
// writes them.
std::string ProgramPath(const wchar_t* wide) {
  // Turns system separators into "/": "C:\Users\x" becomes "C:/Users/x".
  std::string path = Utf8Of(wide);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace

std::vector<std::string> ProcessArguments(int argc, char** argv) {
  int count = 0;
  // The array from CommandLineToArgvW must be released with LocalFree. If the call fails, the ANSI
  // `argv` is used instead.
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> arguments;
  // Starts at 1 to skip the program's own name.
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8Of(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

DataFolderInputs ProcessDataFolderInputs(std::string data_option) {
  DataFolderInputs inputs;
  inputs.data_option = std::move(data_option);
  std::wstring folder(MAX_PATH, L'\0');
  for (;;) {
    // On success GetCurrentDirectoryW returns the length without the terminator, and when the
    // buffer is too small it returns the size needed. So `n < size` means the folder fit;
    // otherwise the buffer grows to `n` and the call is retried. A return of 0 leaves
    // `working_folder` empty.
    const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    if (n == 0) break;
    if (n < folder.size()) {
      folder.resize(n);
      inputs.working_folder = ProgramPath(folder.c_str());
      break;
    }
    folder.resize(n);
  }
  PWSTR app_data = nullptr;
  // KF_FLAG_CREATE asks Windows to create the folder when it is missing. A failure leaves
  // `app_data` empty in the inputs.
  if (SUCCEEDED(
          ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &app_data))) {
    inputs.app_data = ProgramPath(app_data);
  }
  ::CoTaskMemFree(app_data);
  std::wstring executable(MAX_PATH, L'\0');
  for (;;) {
    // When the name is cut short, GetModuleFileNameW returns the full buffer size. The buffer
    // therefore doubles until `n` is below it: MAX_PATH, then twice that, and so on.
    const DWORD n =
        ::GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size()));
    if (n == 0) break;
    if (n < executable.size()) {
      executable.resize(n);
      inputs.executable = ProgramPath(executable.c_str());
      break;
    }
    executable.resize(executable.size() * 2);
  }
  return inputs;
}

std::string_view UserDataFolderName() { return "%APPDATA%\\Sobesednik"; }

std::string_view UnknownUserDataFolderReason() {
  return "Windows names no roaming application data folder (%APPDATA%)";
}

std::string StarterKnowledgePath(const std::string& executable) {
  // The starter knowledge is the "starter" folder beside the .exe: "C:/Prog/sobesednik.exe" gives
  // "C:/Prog" joined with "starter". With no separator at all, the folder is ".".
  const size_t slash = executable.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "." : executable.substr(0, slash);
  return AbsolutePath(folder, "starter");
}

Status EnterFolder(const std::string& path) {
  if (!::SetCurrentDirectoryW(SystemPathOf(path).c_str())) {
    const std::string reason = SystemErrorReason(::GetLastError());
    // The system's reason is passed both as the message and as the status's separate reason.
    return Status::IoError(reason, reason);
  }
  return Status::Ok();
}

}  // namespace sobesednik
