// The start both programs share: the command line read, the data folder
// chosen and entered, and a conversation made on its knowledge folder "Base"
// for the front end the program runs.
//
// The program on the PATH (console_main.cc) and the window program
// (window_main.cc) go through the same start from the same command line, so
// that the window program, which the program on the PATH hands its command
// line to, chooses the same folder and refuses the same options.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/data_folder_choice.h"
#include "app/options.h"
#include "engine/conversation.h"

namespace sobesednik {

// Writes a message of the program's own (UTF-8) to standard error, after
// "sobesednik: ". What it echoes (arguments, paths) is shown as the terminal
// may show it. Cannot fail.
void Complain(const std::string& text);

// Reads `arguments` (ProcessArguments) into *options. Returns the exit code
// when the program ends here: 2 after a usage error (said on standard error
// with `help`), 0 after printing `help` for --help or the version for
// --version; nullopt when the program goes on.
std::optional<int> ReadOptions(const std::vector<std::string>& arguments, const std::string& help,
                               Options* options);

// Which of the two programs is starting.
enum class Program { kConsole, kWindow };

// The front end a program runs once its start is done, on the conversation,
// in the data folder `data` (which is the working folder by then), with the
// options as the start left them; returns the process's exit code.
using FrontEnd =
    std::function<int(Conversation& conversation, const DataFolder& data, const Options& options)>;

// The rest of the start: lets a reader that goes away end nothing half-way,
// takes the user's locale for the log's dates, chooses and enters the data
// folder (the window program looks for the starter knowledge where the
// program on the PATH would), makes a relative --exchange mean from there
// what it meant where the program started, refuses an exchange file of the
// knowledge folder, removes the temporary files that saves killed part-way
// left, and runs `front_end` on a conversation on "Base". Returns the front
// end's exit code; on failure says why on standard error and returns 1 (no
// data folder) or 2 (an --exchange that cannot be used).
int RunInDataFolder(Program program, Options options, const FrontEnd& front_end);

}  // namespace sobesednik
