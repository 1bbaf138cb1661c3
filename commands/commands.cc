// The knowledge commands: the table, the dispatch and the process around them.
#include "commands/commands.h"

#include <utility>

#include "commands/command_list.h"
#include "platform/standard_streams.h"
#include "text/cp1251.h"
#include "text/terminal_text.h"

namespace sobesednik {
namespace {

// A linear search of the table by exact name. Returns null when no command has that name.
const CommandInfo* FindCommand(std::string_view name) {
  for (const CommandInfo& command : CommandTable()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

}  // namespace

const std::vector<CommandInfo>& CommandTable() {
  // Built once, on the first call. The same table serves the dispatch, usage errors and the help
  // list.
  static const std::vector<CommandInfo> kCommands = {
      {"learn",
       "teach the knowledge from dialogue texts",
       "Usage: sobesednik learn [--data DIR] FILE...\n"
       "\n"
       "Teaches the knowledge from texts. A text is a dialogue: every non-empty\n"
       "line answers the line before it, and is learned as a reply turn learns a\n"
       "phrase said right after the program said the line before. FILE is plain\n"
       "text (UTF-8 or CP1251), an RTF document or the dialogue log (Log.Dornel,\n"
       "whose USER: and CPU: lines are the dialogue); \"-\" reads standard input.\n"
       "Characters CP1251 cannot hold are dropped; a line is cut to 255 characters.\n"
       "\n"
       "Work goes in short batches under the folder's lock, so a running copy of\n"
       "the program is never kept waiting long; Ctrl+C stops after the current\n"
       "batch is saved. Ends with a summary of what was added.\n"
       "\n"
       "Every FILE is read before anything is learned, so a FILE that cannot be\n"
       "read changes nothing. Standard input can be read only once and need not\n"
       "end: it is read and learned a block of 4 MiB at a time, in its place\n"
       "among the FILEs, and each batch learned from it is saved at once. A read\n"
       "of it that fails stops learning with its reason and keeps the batches\n"
       "saved before; Ctrl+C stops it with them kept, the block it was reading\n"
       "left unlearned.\n",
       RunLearn,
       {},
       {"--data"}},
      {"show",
       "print a knowledge file's entries, numbered",
       "Usage: sobesednik show [--data DIR] NAME [--grep TEXT]\n"
       "\n"
       "Prints the entries of a knowledge file in UTF-8, one a line, numbered from\n"
       "0 as the program counts them. NAME is W1, W2, Words, Povtor, X, BigString,\n"
       "Pause or Log, or the path of a file. --grep keeps the entries that contain\n"
       "TEXT, Russian letters compared without regard to case.\n",
       RunShow,
       {},
       {"--data", "--grep"}},
      {"stats",
       "print the form, size and entries of every knowledge file",
       "Usage: sobesednik stats [--data DIR]\n"
       "\n"
       "Prints every knowledge file's format (RTF, or text and its encoding), size\n"
       "and number of entries, the learned-phrase figure, and the keys with the\n"
       "most answers.\n",
       RunStats,
       {},
       {"--data"}},
      {"forget",
       "remove a phrase everywhere it was learned",
       "Usage: sobesednik forget [--data DIR] [--dry-run] PHRASE\n"
       "\n"
       "Removes the phrase everywhere it was learned: the lines of W1 and W2 equal\n"
       "to its display form (\"привет\" is learned as \"Привет.\"), the association\n"
       "lines whose key is its upper display form, and every answer equal to its\n"
       "display form. Prints each removal (file, entry number, text). --dry-run\n"
       "prints the same and changes nothing.\n",
       RunForget,
       {"--dry-run"},
       {"--data"}},
      {"export",
       "write every knowledge file as UTF-8 text into a folder",
       "Usage: sobesednik export [--data DIR] [--force] OUTDIR\n"
       "\n"
       "Writes every knowledge file as UTF-8 plain text, one entry a line, into\n"
       "OUTDIR (made when missing), for reading, diffing and version control. A\n"
       "file so written can be put back into Base as it is.\n"
       "\n"
       "The files are read together under the knowledge folder's lock, so they\n"
       "are one state of the knowledge even while it learns. OUTDIR may not be\n"
       "the knowledge folder Base itself. A file of OUTDIR with the name of a\n"
       "file the export writes is never replaced unless --force is given. The\n"
       "files appear together: a failure on the way leaves OUTDIR as it was.\n",
       RunExport,
       {"--force"},
       {"--data"}},
  };
  return kCommands;
}

bool IsCommandName(std::string_view word) { return FindCommand(word) != nullptr; }

// Prints the problem, then the command's usage, and returns kExitUsage (2).
int UsageError(CommandIo& io, std::string_view command, std::string_view problem) {
  io.err("sobesednik " + std::string(command) + ": " + std::string(problem) + "\n");
  // For a name that no command has, only the problem line is printed.
  if (const CommandInfo* info = FindCommand(command)) io.err(info->usage);
  return kExitUsage;
}

int Failure(CommandIo& io, const Status& status) {
  // MessageWithReason is CP1251, so it is converted before reaching io.err, which takes UTF-8.
  io.err(Cp1251ToUtf8(status.MessageWithReason()) + "\n");
  return kExitFailure;
}

int RunCommand(std::string_view name, const std::vector<std::string>& args, CommandIo& raw) {
  // The one way out of a command: whatever it prints, from a file's entry to
  // an argument echoed in a message, is shown as the terminal may show it.
  CommandIo io = raw;
  // `raw` is captured by reference, so these wrappers are valid only while the caller's CommandIo
  // lives. That covers this call, since `io` is local.
  io.out = [&raw](std::string_view text) { raw.out(TerminalLines(text)); };
  io.err = [&raw](std::string_view text) { raw.err(TerminalLines(text)); };
  // The progress writer skips TerminalLines. When none is set it falls back to the unfiltered
  // raw.err, so its cursor sequences reach the terminal.
  io.progress = raw.progress ? raw.progress : raw.err;
  const CommandInfo* command = FindCommand(name);
  // An unknown name exits 2 with the list of all commands, since there is no single usage to show.
  if (command == nullptr) {
    io.err("sobesednik: unknown command: " + std::string(name) + "\n" + CommandsHelpText());
    return kExitUsage;
  }
  const CommandArguments parsed = ParseCommandArguments(args, command->flags, command->valued);
  // A parse error wins over --help. "--help --bogus" sets help, then the error, and exits 2 with
  // the usage.
  if (!parsed.error.empty()) return UsageError(io, name, parsed.error);
  // --help prints the usage to standard output and runs nothing, whatever else was given.
  if (parsed.help) {
    io.out(command->usage);
    return kExitOk;
  }
  // The command gets the wrapped `io`, never `raw`, so its output and messages pass through
  // TerminalLines.
  return command->run(parsed, io);
}

int RunCommandProcess(
    int argc, char** argv,
    std::function<Status(const std::optional<std::string>&, std::string*, std::string*)>
        choose_folder) {
  // The process reads file descriptor 0 and writes 1 and 2 directly. With `progress` null,
  // RunCommand sends the progress line to the unfiltered standard error, and with `stop_requested`
  // null, no stop is ever requested.
  CommandIo io{
      .fs = DefaultFileSystem(),
      .read_input = [](char* buffer, size_t size) { return ReadStandardStream(0, buffer, size); },
      .out = [](std::string_view text) { WriteStandardStream(1, text); },
      .err = [](std::string_view text) { WriteStandardStream(2, text); },
      .progress = nullptr,
      .err_is_terminal = IsTerminal(2),
      .stop_requested = nullptr,
      .handle_interrupts = true,
      .choose_folder = std::move(choose_folder)};
  // Needs argc of at least 2: argv[1] is the command's name, and the words after it become the
  // command's arguments.
  return RunCommand(argv[1], std::vector<std::string>(argv + 2, argv + argc), io);
}

std::string CommandsHelpText() {
  // One line per command, in table order, under a heading that names the options every command
  // takes.
  std::string text = "Knowledge commands (each takes --help and --data DIR):\n";
  for (const CommandInfo& command : CommandTable()) {
    std::string name = "  ";
    name += command.name;
    // Pads the indented name to 12 columns. "  learn" (7 characters) gets 5 spaces so the
    // summaries line up, and a name over 10 characters would be cut.
    name.resize(12, ' ');
    text += name + command.summary + "\n";
  }
  return text;
}

}  // namespace sobesednik
