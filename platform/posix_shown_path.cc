// Paths shown on Linux: as the program holds them, "/" between folders.
#include "platform/shown_path.h"

namespace sobesednik {

std::string ShownPath(std::string_view path) { return std::string(path); }

}  // namespace sobesednik
