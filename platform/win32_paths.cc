// Windows' own meanings of paths, and its reasons for failing, in words.
#include "platform/win32_paths.h"

#include <windows.h>

#include "platform/win32_utf16.h"

namespace sobesednik {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether `part` (one name of a path) is a reserved device name, with or
// without an extension; the system also drops blanks before the extension.
bool IsReservedPart(std::string_view part) {
  // The stem runs up to the first dot, or through the whole part when there is none, so "con.txt"
  // and "con.a.b" both test "con"; blanks are then trimmed from its end, so "CON .txt" is caught
  // too.
  std::string_view stem = part.substr(0, part.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string upper;
  // Upper folds only the ASCII letters a to z, so the test ignores case for the device names and
  // leaves every other byte, such as UTF-8 of other scripts, as it is.
  for (const char c : stem) upper += Upper(c);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  // Exactly four characters with a last digit from 1 to 9: "COM1" and "lpt9" match, while "COM0"
  // and "COM10" do not.
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '1' && upper[3] <= '9';
}

}  // namespace

// The conversion to UTF-16 comes first, so the loop changes whole UTF-16 units; for example
// "C:/a/b" becomes L"C:\\a\\b", and an existing "\" stays as it is.
std::wstring SystemPathOf(std::string_view path) {
  std::wstring wide = Utf16Of(path);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

// Each of the four leading characters is checked on its own, so "/\\?/" counts as well; any path
// shorter than four characters never does.
bool IsVerbatimPath(std::string_view path) {
  return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
         (path[2] == '?' || path[2] == '.') && IsSeparator(path[3]);
}

std::string ReservedDeviceName(std::string_view path) {
  if (IsVerbatimPath(path)) return {};
  size_t at = 0;
  // The loop runs while at <= size, so a path that ends in a separator, or an empty path, yields a
  // last empty part that the empty check skips; "C:/dir/con.txt" gives the parts "C:", "dir" and
  // "con.txt", and returns "con.txt".
  while (at <= path.size()) {
    size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view part = path.substr(at, end - at);
    // A drive ("C:") is no name.
    if (!part.empty() && IsReservedPart(part)) return std::string(part);
    at = end + 1;
  }
  return {};
}

std::string ReservedDeviceReason(std::string_view name) {
  return std::string(name) + " is a device name that Windows reserves";
}

std::string SystemErrorReason(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return "no such file or directory";
    case ERROR_ACCESS_DENIED:
      return "permission denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "the file is in use by another program";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return "file exists";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "no space left on device";
    case ERROR_DIRECTORY:
      return "not a directory";
    case ERROR_DIR_NOT_EMPTY:
      return "directory not empty";
    case ERROR_NOT_SAME_DEVICE:
      return "invalid cross-device link";
    case ERROR_WRITE_PROTECT:
      return "read-only file system";
    default:
      break;
  }
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through the pointer passed as the buffer, which is why the address of `text` is cast and why
  // LocalFree follows; English (US) is the language asked for.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = n > 0 && text != nullptr ? Utf8Of({text, n}) : std::string();
  if (text != nullptr) ::LocalFree(text);
  // One line, as the program's reasons are: no full stop, no line break.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.' || reason.back() == ' ')) {
    reason.pop_back();
  }
  // No message, or a message that still holds a line break once its tail is trimmed, gives
  // "Windows error N", for example "Windows error 1234".
  if (reason.empty() || reason.find_first_of("\r\n") != std::string::npos) {
    return "Windows error " + std::to_string(error);
  }
  // The first letter is lowered only when the second is not a capital, so "The network path"
  // becomes "the network path" while a leading acronym such as "RPC" stays as it is.
  if (reason[0] >= 'A' && reason[0] <= 'Z' &&
      (reason.size() < 2 || reason[1] < 'A' || reason[1] > 'Z')) {
    reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  }
  return reason;
}

}  // namespace sobesednik
