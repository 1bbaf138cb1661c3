// The temporary names of atomic saves: made from random bytes, and told
// apart from other names.
#include "platform/save_temporary_name.h"

#include <string_view>

#include "platform/file_system.h"

namespace sobesednik {
namespace {

// Letters of the random part of a temporary name.
constexpr std::string_view kNameLetters = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kTemporaryMark = ".tmp.";

bool AllOf(std::string_view text, std::string_view letters) {
  return !text.empty() && text.find_first_not_of(letters) == std::string_view::npos;
}

}  // namespace

std::string SaveTemporaryName(const std::string& path, const unsigned char* random) {
  std::string name = path + std::string(kTemporaryMark);
  for (size_t i = 0; i < kSaveTemporaryRandomBytes; ++i) {
    name += kNameLetters[random[i] % kNameLetters.size()];
  }
  return name;
}

bool IsSaveTemporaryName(std::string_view name) {
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return false;
  const std::string_view tail = name.substr(mark + kTemporaryMark.size());
  if (tail.size() == kSaveTemporaryRandomBytes && AllOf(tail, kNameLetters)) return true;
  // The numbered form of the name: "<target>.tmp.<pid>.<n>".
  const size_t dot = tail.find('.');
  constexpr std::string_view kDigits = "0123456789";
  return dot != std::string_view::npos && AllOf(tail.substr(0, dot), kDigits) &&
         AllOf(tail.substr(dot + 1), kDigits);
}

}  // namespace sobesednik
