// Paths shown on Windows: "\" between folders, as Windows writes them ("/"
// cannot be part of a name there, so every one is a separator).
#include "platform/shown_path.h"

namespace sobesednik {

std::string ShownPath(std::string_view path) {
  std::string shown(path);
  for (char& c : shown) {
    if (c == '/') c = '\\';
  }
  return shown;
}

}  // namespace sobesednik
