// The command line of the program.
#include "app/options.h"

namespace sobesednik {

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  for (const std::string& arg : args) {
    if (arg == "--console") {
      options.console = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      options.error = "unknown argument: " + arg;
      break;
    }
  }
  return options;
}

std::string HelpText() {
  return "Usage: sobesednik [--console]\n"
         "\n"
         "A Russian-language conversation partner that learns from every exchange.\n"
         "Its knowledge is the folder \"Base\" of the working directory.\n"
         "\n"
         "  --console   talk in the terminal: one phrase per line on standard input,\n"
         "              one reply per line on standard output (UTF-8)\n"
         "  --help      show this text\n"
         "  --version   show the version\n"
         "\n"
         "Without a display the program talks in the terminal.\n";
}

}  // namespace sobesednik
