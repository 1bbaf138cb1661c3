// The command line of the program.
#pragma once

#include <string>
#include <vector>

namespace sobesednik {

struct Options {
  bool console = false;  // --console: the terminal front end
  bool help = false;     // --help
  bool version = false;  // --version
  std::string error;     // not empty: the command line was not understood
};

// Reads the arguments after the program's name. An unknown argument sets
// `error` to a message naming it.
Options ParseOptions(const std::vector<std::string>& args);

// The text --help prints.
std::string HelpText();

}  // namespace sobesednik
