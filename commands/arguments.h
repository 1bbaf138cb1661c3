// The command line of one knowledge command: its options and its operands.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sobesednik {

struct CommandArguments {
  std::vector<std::string> operands;          // in order; "-" is an operand
  std::set<std::string> flags;                // flags given, such as "--dry-run"
  std::map<std::string, std::string> values;  // options with a value, such as "--data"
  bool help = false;                          // --help or -h
  std::string error;                          // not empty: a usage error, named

  std::optional<std::string> Value(const std::string& option) const {
    auto it = values.find(option);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
};

// Reads `args` (the words after the command's name). `flags` are the options
// without a value; `valued` those with one, given as "--name VALUE" or
// "--name=VALUE". An unknown option, a missing or empty value, or an option
// given twice sets `error`; "--" makes every later word an operand.
CommandArguments ParseCommandArguments(const std::vector<std::string>& args,
                                       const std::vector<std::string_view>& flags,
                                       const std::vector<std::string_view>& valued);

}  // namespace sobesednik
