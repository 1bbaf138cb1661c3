// How a path is shown to the user. The program holds its paths with "/"
// between folders on every system; what it prints shows them as the system
// it runs on writes them.
#pragma once

#include <string>
#include <string_view>

namespace sobesednik {

// `path` as the running system writes paths for its user: unchanged on
// Linux; on Windows with "\" in place of every "/". Cannot fail.
std::string ShownPath(std::string_view path);

}  // namespace sobesednik
