// The standard streams on Windows: a console in UTF-16, anything else as
// bytes, both through the system's handles rather than the C library's
// text mode, which would turn LF into CR LF.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/standard_streams.h"
#include "platform/win32_utf16.h"

namespace sobesednik {
namespace {

HANDLE HandleOf(int fd) {
  switch (fd) {
    case 0:
      return ::GetStdHandle(STD_INPUT_HANDLE);
    case 1:
      return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case 2:
      return ::GetStdHandle(STD_ERROR_HANDLE);
    default:
      return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  }
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

// What a console read gave and the caller's buffer could not take yet.
// Only the one thread that reads standard input touches it.
thread_local std::string console_rest;

}  // namespace

void PrepareStandardStreams() {
  for (int fd : {0, 1, 2}) ::_setmode(fd, _O_BINARY);
  // The progress bar redraws its line with a control sequence.
  for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = ::GetStdHandle(which);
    DWORD mode = 0;
    if (IsConsole(handle) && ::GetConsoleMode(handle, &mode)) {
      ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
  }
}

void KeepGoingWhenReadersLeave() {}

void WriteStandardStream(int fd, std::string_view utf8) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return;
  if (IsConsole(handle)) {
    const std::wstring wide = Utf16Of(utf8);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(rest.size(), 8192));
      if (!::WriteConsoleW(handle, rest.data(), chunk, &written, nullptr) || written == 0) return;
      rest.remove_prefix(written);
    }
    return;
  }
  while (!utf8.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(utf8.size(), 1u << 20));
    if (!::WriteFile(handle, utf8.data(), chunk, &written, nullptr)) return;
    utf8.remove_prefix(written);
  }
}

long ReadStandardStream(int fd, char* buffer, size_t size) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
    errno = EBADF;
    return -1;
  }
  if (size == 0) return 0;
  if (IsConsole(handle)) {
    while (console_rest.empty()) {
      wchar_t wide[4096];
      DWORD got = 0;
      if (!::ReadConsoleW(handle, wide, 4096, &got, nullptr)) {
        // Ctrl+C breaks the read off; the caller tries again.
        errno = ::GetLastError() == ERROR_OPERATION_ABORTED ? EINTR : EIO;
        return -1;
      }
      if (got == 0) return 0;
      std::wstring line(wide, got);
      // Ctrl+Z at the start of a line is the console's end of input.
      if (line.front() == L'\x1a') return 0;
      std::string utf8 = Utf8Of(line);
      std::string unix_ends;
      unix_ends.reserve(utf8.size());
      for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        unix_ends += utf8[i];
      }
      console_rest = std::move(unix_ends);
    }
    const size_t n = std::min(size, console_rest.size());
    std::memcpy(buffer, console_rest.data(), n);
    console_rest.erase(0, n);
    return static_cast<long>(n);
  }
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<size_t>(size, 1u << 20));
  if (!::ReadFile(handle, buffer, want, &got, nullptr)) {
    // The writing end of a pipe closed: the end of input.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    errno = EIO;
    return -1;
  }
  return static_cast<long>(got);
}

bool IsTerminal(int fd) { return IsConsole(HandleOf(fd)); }

}  // namespace sobesednik
