// The command line of the program.
#pragma once

#include <string>
#include <vector>

#include "exchange/exchange_file.h"
#include "exchange/interval.h"
#include "knowledge/knowledge_folder.h"

namespace sobesednik {

struct Options {
  bool console = false;  // --console: the terminal front end (--cpu-cpu implies it)
  bool cpu_cpu = false;  // --cpu-cpu: the console answers the exchange file
  // --exchange: the exchange path in CP1251, as the exchange editor's path
  // field would hold it.
  std::string exchange_path = kDefaultExchangePath;
  bool exchange_given = false;  // --exchange was on the command line
  // --data: the folder that holds "Base", as given (UTF-8, relative to the
  // working folder); "" when absent.
  std::string data_folder;
  int interval_ms = kInitialExchangeInterval;  // --interval: 1 to 60000
  bool take_turns = false;  // --take-turns: leave the file alone while it holds our own reply
  bool help = false;        // --help
  bool version = false;     // --version
  std::string error;        // not empty: the command line was not understood
};

// Reads the arguments after the program's name. When the command line is not
// understood (an unknown argument, an option without its value, a value out
// of range or not representable in CP1251, an exchange option (--exchange,
// --interval, --take-turns) without --cpu-cpu) `error` is set to a message naming the problem; the
// other fields are then unspecified.
Options ParseOptions(const std::vector<std::string>& args);

// Sets options->error when the exchange path names a file of `folder`, which
// an exchange would overwrite with one reply; otherwise changes nothing.
void RefuseKnowledgeExchange(const KnowledgeFolder& folder, Options* options);

// The text --help prints.
std::string HelpText();

}  // namespace sobesednik
