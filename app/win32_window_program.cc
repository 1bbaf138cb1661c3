// The window program on Windows: sobesednik-window.exe beside
// sobesednik.exe, started with the process's own command line; the console
// is let go while it runs, and its exit code becomes the process's.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "app/data_folder_choice.h"
#include "app/window_program.h"
#include "platform/shown_path.h"
#include "platform/win32_utf16.h"

namespace sobesednik {
namespace {

// `executable`'s folder joined with `name`.
std::string Beside(const std::string& executable, const char* name) {
  const size_t slash = executable.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "." : executable.substr(0, slash);
  return AbsolutePath(folder, name);
}

// The command line after the program's own name, as the process got it.
std::wstring ArgumentsOf(const wchar_t* command_line) {
  const wchar_t* p = command_line;
  // The name is quoted, or it ends at the first blank.
  if (*p == L'"') {
    ++p;
    while (*p != L'\0' && *p != L'"') ++p;
    if (*p == L'"') ++p;
  } else {
    while (*p != L'\0' && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

std::string SystemReason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = n > 0 ? Utf8Of(std::wstring_view(text, n)) : "";
  ::LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return reason.empty() ? "Windows error " + std::to_string(error) : reason;
}

}  // namespace

bool CanShowWindow() { return true; }

std::string WindowProgramPath(const std::string& executable) {
  return Beside(executable, "sobesednik-window.exe");
}

std::string ProgramPathFromWindowProgram(const std::string& window_executable) {
  return Beside(window_executable, "sobesednik.exe");
}

Status ExecWindowProgram(char** /*argv*/) {
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (n == 0) {
      return Status::IoError("the program's own file is unknown (" +
                             SystemReason(::GetLastError()) + ")");
    }
    if (n < self.size()) {
      self.resize(n);
      break;
    }
    self.resize(self.size() * 2);
  }
  const std::string window = WindowProgramPath(Utf8Of(self));
  const std::wstring window_wide = Utf16Of(window);
  std::wstring command_line = L"\"" + window_wide + L"\" " + ArgumentsOf(::GetCommandLineW());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(window_wide.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process)) {
    return Status::IoError(ShownPath(window) + ": " + SystemReason(::GetLastError()));
  }
  ::CloseHandle(process.hThread);
  // The window needs no console: one opened for this program alone closes.
  ::FreeConsole();
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  std::exit(static_cast<int>(code));
}

}  // namespace sobesednik
