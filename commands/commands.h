// The knowledge commands: `sobesednik learn`, `show`, `stats`, `forget`,
// `export`, `why`, `teach` and `check`, each run on the data folder the program would choose
// (--data DIR, else the working folder when it holds "Base", else the user's data folder), which it
// names on standard error.
//
// Every command takes --help. A usage error exits 2 with the command's usage;
// a failure exits 1 with its message and reason; `learn` stopped by Ctrl+C exits 130. A
// command that fails before its first save changes nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_io.h"

namespace sobesednik {

// Whether `word` (the first argument of the program) names a command.
bool IsCommandName(std::string_view word);

// Runs the command `name` with `args` (the words after its name) and returns
// its exit code. Everything it prints reaches io.out and io.err with its
// control characters but the line feed and the tab shown as U+FFFD (see
// TerminalLines); the progress line alone goes to io.progress as it is.
int RunCommand(std::string_view name, const std::vector<std::string>& args, CommandIo& io);

// Runs the command that argv[1] names, as the program's process: the
// system's files, the standard streams, Ctrl+C, `choose_folder` to find
// the folder that holds "Base" and `dictionary` for `check` (see
// CommandIo). Returns the exit code.
int RunCommandProcess(
    int argc, char** argv,
    std::function<Status(const std::optional<std::string>&, std::string*, std::string*)>
        choose_folder,
    std::string dictionary);

// The list of commands for the program's --help.
std::string CommandsHelpText();

}  // namespace sobesednik
