// The program on the PATH, sobesednik: the knowledge commands, the console
// and the headless Cpu\Cpu mode, with no window toolkit linked in.
//
// A knowledge command ("sobesednik learn ...") runs on the data folder the
// program would choose, without entering it. Otherwise, when a window can be
// shown and the console was not asked for, the program hands its command
// line, untouched, to the window program (window_main.cc), which opens the
// main window; without the window program, or when it cannot be started,
// the program says so and talks in the console. The console talks on
// standard input and output, or runs the Cpu\Cpu mode for --cpu-cpu.
#include <optional>
#include <string>
#include <vector>

#include "app/data_folder_choice.h"
#include "app/options.h"
#include "app/process.h"
#include "app/program_start.h"
#include "app/window_program.h"
#include "commands/commands.h"
#include "console/console_front_end.h"
#include "engine/clock.h"
#include "platform/file_system.h"
#include "platform/standard_streams.h"
#include "text/terminal_text.h"

namespace {

// Whether the window program was built beside this one.
#ifdef SOBESEDNIK_WINDOW
constexpr bool kWindowProgramBuilt = true;
#else
constexpr bool kWindowProgramBuilt = false;
#endif

// The data folder of a knowledge command: the program's own choice for its
// --data value, and the line that names it.
sobesednik::Status ChooseCommandFolder(const std::optional<std::string>& data_option,
                                       std::string* folder, std::string* description) {
  using namespace sobesednik;
  DataFolder chosen;
  const Status status = ChooseDataFolder(
      DefaultFileSystem(), ProcessDataFolderInputs(data_option.value_or("")), &chosen);
  if (status.ok()) {
    *folder = chosen.path;
    *description = DescribeDataFolder(chosen);
  }
  return status;
}

// Runs the knowledge command that `arguments` (in UTF-8) name, as the
// program `program_name`; returns its exit code.
int RunKnowledgeCommand(char* program_name, const std::vector<std::string>& arguments) {
  std::vector<char*> command_argv{program_name};
  for (const std::string& argument : arguments) {
    command_argv.push_back(const_cast<char*>(argument.c_str()));
  }
  return sobesednik::RunCommandProcess(static_cast<int>(command_argv.size()), command_argv.data(),
                                       ChooseCommandFolder);
}

// The console on standard input and output, in the Cpu\Cpu mode for --cpu-cpu.
int RunConsole(sobesednik::Conversation& conversation, const sobesednik::DataFolder& data,
               const sobesednik::Options& options) {
  using namespace sobesednik;
  WriteStandardStream(2, TerminalLines(DescribeDataFolder(data)));
  std::optional<ConsoleExchange> exchange;
  if (options.cpu_cpu) exchange = ConsoleExchange{options.exchange_path, options.interval_ms};
  ConsoleFrontEnd console(conversation, SystemClock(), 0, 1, 2, exchange);
  return console.Run();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sobesednik;
  PrepareStandardStreams();
  // The arguments in UTF-8, whatever code page the system hands them in.
  const std::vector<std::string> arguments = ProcessArguments(argc, argv);
  if (!arguments.empty() && IsCommandName(arguments[0])) {
    return RunKnowledgeCommand(argv[0], arguments);
  }

  Options options;
  if (const std::optional<int> done =
          ReadOptions(arguments, HelpText() + "\n" + CommandsHelpText(), &options)) {
    return *done;
  }
  // The window program starts from the same command line in the same folder,
  // so nothing may be changed or touched before this point.
  if (kWindowProgramBuilt && !options.console && CanShowWindow()) {
    const Status exec = ExecWindowProgram(argv);
    Complain("cannot start the window: " + exec.message() + "; going on in the console");
  }
  return RunInDataFolder(Program::kConsole, std::move(options), RunConsole);
}
