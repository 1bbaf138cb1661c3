// The program's entry point: reads the command line, chooses the data folder
// and works in it, and starts a front end on its knowledge folder "Base": the
// main window when there is a display, the console otherwise or when asked
// for, and the console in the Cpu\Cpu mode for --cpu-cpu.
//
// This file builds two executables. The program on the PATH (sobesednik)
// links no window toolkit: it runs the knowledge commands and the console,
// and when the window is to open it hands its command line, untouched, to the
// window program (SOBESEDNIK_WINDOW_PROGRAM defined), which goes through the
// same start and then opens the main window instead of the console. Without
// the window program, or when it cannot be started, the program says so and
// talks in the console.
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/data_folder_choice.h"
#include "app/options.h"
#include "app/process.h"
#include "engine/clock.h"
#include "engine/conversation.h"
#include "knowledge/knowledge_folder.h"
#include "platform/file_system.h"
#include "platform/standard_streams.h"
#include "text/cp1251.h"
#include "text/terminal_text.h"
#ifdef SOBESEDNIK_WINDOW_PROGRAM
// The view's RunWindow: window/qt/window_app.h or window/win32/window_app.h.
#include SOBESEDNIK_WINDOW_HEADER
#else
#include "commands/commands.h"
#include "console/console_front_end.h"
#endif
#if defined(SOBESEDNIK_WINDOW) || defined(SOBESEDNIK_WINDOW_PROGRAM)
#include "app/window_program.h"
#endif

#ifndef SOBESEDNIK_VERSION
#define SOBESEDNIK_VERSION "unknown"
#endif

namespace {

// Writes a message of the program's own (UTF-8) to standard error. What it
// echoes (arguments, paths) is shown as the terminal may show it.
void Complain(const std::string& text) {
  sobesednik::WriteStandardStream(2, "sobesednik: " + sobesednik::TerminalText(text) + "\n");
}

#ifndef SOBESEDNIK_WINDOW_PROGRAM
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
#endif

}  // namespace

int main(int argc, char** argv) {
  using namespace sobesednik;
  PrepareStandardStreams();
  // The arguments in UTF-8, whatever code page the system hands them in.
  const std::vector<std::string> arguments = ProcessArguments(argc, argv);
#ifndef SOBESEDNIK_WINDOW_PROGRAM
  // `sobesednik learn ...` and the other knowledge commands.
  // They work on the data folder the program would choose, without entering it.
  if (!arguments.empty() && IsCommandName(arguments[0])) {
    std::vector<char*> command_argv{argv[0]};
    for (const std::string& argument : arguments) {
      command_argv.push_back(const_cast<char*>(argument.c_str()));
    }
    return RunCommandProcess(static_cast<int>(command_argv.size()), command_argv.data(),
                             ChooseCommandFolder);
  }
#endif
  Options options = ParseOptions(arguments);
  if (!options.error.empty()) {
    Complain(options.error);
    WriteStandardStream(2, HelpText());
    return 2;
  }
  if (options.help) {
#ifdef SOBESEDNIK_WINDOW_PROGRAM
    WriteStandardStream(1, HelpText());
#else
    WriteStandardStream(1, HelpText() + "\n" + CommandsHelpText());
#endif
    return 0;
  }
  if (options.version) {
    WriteStandardStream(1, std::string("sobesednik ") + SOBESEDNIK_VERSION + "\n");
    return 0;
  }
#ifdef SOBESEDNIK_WINDOW
  // The window program starts from the same command line in the same folder,
  // so nothing may be changed or touched before this point.
  if (!options.console && CanShowWindow()) {
    const Status exec = ExecWindowProgram(argv);
    Complain("cannot start the window: " + exec.message() + "; going on in the console");
  }
#endif

  // Dates in the dialogue log follow the user's locale.
  std::setlocale(LC_ALL, "");
  // A reader that goes away must not end the dialogue half-way through a save.
  KeepGoingWhenReadersLeave();

  // The program works in its data folder, so "Base" and the default exchange
  // file are found there; a relative --exchange keeps its meaning from the
  // folder the program was started in.
  DataFolderInputs inputs = ProcessDataFolderInputs(options.data_folder);
#ifdef SOBESEDNIK_WINDOW_PROGRAM
  // The starter knowledge lies where the program on the PATH finds it.
  inputs.executable = ProgramPathFromWindowProgram(inputs.executable);
#endif
  DataFolder data;
  std::string working_folder;
  if (Status s = EnterDataFolder(inputs, &data, &working_folder); !s.ok()) {
    Complain(s.message());
    return 1;
  }
  std::string exchange_path = options.exchange_path;
  if (options.exchange_given) {
    if (Status s = ExchangePathFromDataFolder(working_folder, data.path, &exchange_path); !s.ok()) {
      Complain(s.message());
      return 2;
    }
  }

  KnowledgeFolder folder(DefaultFileSystem(), ".");
  // The exchange file is never one of the knowledge files it would overwrite.
  options.exchange_path = exchange_path;
  RefuseKnowledgeExchange(folder, &options);
  if (!options.error.empty()) {
    Complain(options.error);
    WriteStandardStream(2, HelpText());
    return 2;
  }
  // Saves killed part-way in earlier runs may have left temporary files. A
  // failure to remove them costs disk space only: say so and go on.
  if (Status s = folder.RemoveLeftoverTemporaries(); !s.ok()) {
    // The folder's names are the system's; the reason is CP1251.
    Complain(s.reason().empty() ? s.message() : s.message() + ": " + Cp1251ToUtf8(s.reason()));
  }
  Conversation conversation(folder, SystemClock());
#ifdef SOBESEDNIK_WINDOW_PROGRAM
  return RunWindow(conversation, SystemClock(), argc, argv);
#else
  WriteStandardStream(2, TerminalLines(DescribeDataFolder(data)));
  std::optional<ConsoleExchange> exchange;
  if (options.cpu_cpu) exchange = ConsoleExchange{options.exchange_path, options.interval_ms};
  ConsoleFrontEnd console(conversation, SystemClock(), 0, 1, 2, exchange);
  return console.Run();
#endif
}
