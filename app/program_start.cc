// The start both programs share, step by step.
#include "app/program_start.h"

#include <clocale>

#include "app/process.h"
#include "app/window_program.h"
#include "engine/clock.h"
#include "knowledge/knowledge_folder.h"
#include "platform/file_system.h"
#include "platform/standard_streams.h"
#include "text/cp1251.h"
#include "text/terminal_text.h"

#ifndef SOBESEDNIK_VERSION
#define SOBESEDNIK_VERSION "unknown"
#endif

namespace sobesednik {

void Complain(const std::string& text) {
  WriteStandardStream(2, "sobesednik: " + TerminalText(text) + "\n");
}

std::optional<int> ReadOptions(const std::vector<std::string>& arguments, const std::string& help,
                               Options* options) {
  *options = ParseOptions(arguments);
  if (!options->error.empty()) {
    Complain(options->error);
    WriteStandardStream(2, HelpText());
    return 2;
  }
  if (options->help) {
    WriteStandardStream(1, help);
    return 0;
  }
  if (options->version) {
    WriteStandardStream(1, std::string("sobesednik ") + SOBESEDNIK_VERSION + "\n");
    return 0;
  }
  return std::nullopt;
}

int RunInDataFolder(Program program, Options options, const FrontEnd& front_end) {
  // Dates in the dialogue log follow the user's locale.
  std::setlocale(LC_ALL, "");
  // A reader that goes away must not end the dialogue half-way through a save.
  KeepGoingWhenReadersLeave();

  // The program works in its data folder, so "Base" and the default exchange
  // file are found there; a relative --exchange keeps its meaning from the
  // folder the program was started in.
  DataFolderInputs inputs = ProcessDataFolderInputs(options.data_folder);
  if (program == Program::kWindow) {
    // The starter knowledge lies where the program on the PATH finds it.
    inputs.executable = ProgramPathFromWindowProgram(inputs.executable);
  }
  DataFolder data;
  std::string working_folder;
  if (Status s = EnterDataFolder(inputs, &data, &working_folder); !s.ok()) {
    Complain(s.message());
    return 1;
  }
  if (options.exchange_given) {
    if (Status s = ExchangePathFromDataFolder(working_folder, data.path, &options.exchange_path);
        !s.ok()) {
      Complain(s.message());
      return 2;
    }
  }

  KnowledgeFolder folder(DefaultFileSystem(), ".");
  // The exchange file is never one of the knowledge files it would overwrite.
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
  return front_end(conversation, data, options);
}

}  // namespace sobesednik
