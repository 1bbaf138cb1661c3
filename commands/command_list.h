// The commands one by one, as commands.cc dispatches them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/arguments.h"
#include "commands/command_io.h"
#include "platform/status.h"

namespace sobesednik {

struct CommandInfo {
  const char* name;
  const char* summary;  // one line for the program's --help
  const char* usage;    // the command's --help
  int (*run)(const CommandArguments& args, CommandIo& io);
  std::vector<std::string_view> flags;   // options without a value
  std::vector<std::string_view> valued;  // options with one (--data is always there)
};

int RunLearn(const CommandArguments& args, CommandIo& io);
int RunShow(const CommandArguments& args, CommandIo& io);
int RunStats(const CommandArguments& args, CommandIo& io);
int RunForget(const CommandArguments& args, CommandIo& io);
int RunExport(const CommandArguments& args, CommandIo& io);

const std::vector<CommandInfo>& CommandTable();

// Reports a usage error of `command` on standard error and returns 2.
int UsageError(CommandIo& io, std::string_view command, std::string_view problem);

// Reports a failure's message (CP1251) on standard error and returns 1.
int Failure(CommandIo& io, const Status& status);

}  // namespace sobesednik
