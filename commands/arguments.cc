// The command line of one knowledge command.
#include "commands/arguments.h"

#include <algorithm>

namespace sobesednik {
namespace {

bool Contains(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

CommandArguments ParseCommandArguments(const std::vector<std::string>& args,
                                       const std::vector<std::string_view>& flags,
                                       const std::vector<std::string_view>& valued) {
  CommandArguments parsed;
  bool options_ended = false;
  // The loop condition stops at the first error. Later words are never read, and `error` names
  // only that one problem.
  for (size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is an operand, as is any word not starting with "-" and every word after "--".
    if (options_ended || arg == "-" || !arg.starts_with("-")) {
      parsed.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
    } else if (arg == "--help" || arg == "-h") {
      parsed.help = true;
    } else if (Contains(flags, arg)) {
      if (!parsed.flags.insert(arg).second) parsed.error = arg + " is given twice";
    } else {
      // With no '=', npos makes `name` the whole word. "--data=x" gives name "--data" and value
      // "x".
      const size_t equals = arg.find('=');
      const std::string name = arg.substr(0, equals);
      if (!Contains(valued, name)) {
        parsed.error = "unknown option: " + arg;
        break;
      }
      std::string value;
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      }
      if (value.empty()) {
        parsed.error = name + " needs a value";
      } else if (!parsed.values.emplace(name, value).second) {
        parsed.error = name + " is given twice";
      }
    }
  }
  return parsed;
}

}  // namespace sobesednik
