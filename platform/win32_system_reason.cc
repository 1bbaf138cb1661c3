// The system's reasons on Windows: the C library's text, in the ANSI code
// page, converted to CP1251.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/system_reason.h"

namespace sobesednik {
namespace {

// Two passes: the first call measures the CP1251 length and the second fills exactly that many
// bytes. A character with no CP1251 form becomes "?", and a failed measure (n of 0) gives "".
std::string Cp1251Of(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = ::WideCharToMultiByte(1251, 0, wide.data(), size, nullptr, 0, "?", nullptr);
  std::string text(static_cast<size_t>(std::max(n, 0)), '\0');
  if (n > 0) ::WideCharToMultiByte(1251, 0, wide.data(), size, text.data(), n, "?", nullptr);
  return text;
}

// The same measure-then-fill shape, from the ANSI code page into UTF-16.
std::wstring WideOfAnsi(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(n, 0)), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), n);
  return wide;
}

}  // namespace

std::string SystemReason(int error) {
  // strerror's text is in the ANSI code page, so it is widened from there first and only then
  // narrowed to CP1251.
  std::string reason = Cp1251Of(WideOfAnsi(std::strerror(error)));
  LowerFirstLetter(&reason);
  return reason;
}

}  // namespace sobesednik
