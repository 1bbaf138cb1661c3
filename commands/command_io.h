// CommandIo: what a knowledge command works with besides its arguments: the
// file system, standard input, and where its output and messages go.
//
// The program passes the operating system's files and standard streams; tests
// pass a fake file system and collect the output in strings.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/status.h"
#include "text/cp1251.h"

namespace sobesednik {

struct CommandIo {
  FileSystem& fs;
  // Reads standard input for `learn -` (see ReadBytes in
  // learning/dialogue_text.h: up to `size` bytes, 0 at its end, -1 and
  // errno on failure). Null: standard input is empty.
  std::function<long(char* buffer, size_t size)> read_input;
  // Standard output (entries, listings, the summary) and standard error
  // (messages), both UTF-8. Writing never fails. RunCommand hands the
  // command writers that show every control character but the line feed
  // and the tab as U+FFFD (see TerminalLines) on their way to these, so that
  // nothing read from a file or an argument can drive the terminal.
  std::function<void(std::string_view)> out;
  std::function<void(std::string_view)> err;
  // Standard error as it is, for the progress line alone, which moves the
  // cursor with control sequences of its own and shows only figures.
  // Null: err.
  std::function<void(std::string_view)> progress;
  // Whether standard error is a terminal, so a progress bar can be drawn.
  bool err_is_terminal = false;
  // Whether the user asked the command to stop (Ctrl+C). Null: never.
  std::function<bool()> stop_requested;
  // Whether the command runs as the program's process and may take Ctrl+C
  // over while it works (see InterruptGuard).
  bool handle_interrupts = false;
  // Chooses the folder that holds "Base" for a --data value (nullopt when
  // absent), as the program chooses its data folder, and puts in
  // *description the line that says which folder it is and why, as the
  // console prints it ("sobesednik: data folder DIR (given with --data)\n").
  // Null: the --data folder as given, else the working folder.
  std::function<Status(const std::optional<std::string>& data_option, std::string* folder,
                       std::string* description)>
      choose_folder;
  // The most a knowledge file may hold, read or saved; tests make it small.
  ReadLimits knowledge_limits = kKnowledgeFileLimits;
};

// Exit codes of the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;

// A failure's message that names files as the system does (UTF-8 already),
// followed by its reason, CP1251 as every reason is, in UTF-8. Cannot fail.
inline std::string NamedFailure(const Status& status) {
  return status.reason().empty() ? status.message()
                                 : status.message() + ": " + Cp1251ToUtf8(status.reason());
}

}  // namespace sobesednik
