// The window program, sobesednik-window: the main window over the
// conversation, in the window toolkit of the system (Qt on Linux, Win32 on
// Windows).
//
// The program on the PATH (console_main.cc) starts it with its own command
// line when a window is to open; it goes through the same start and then
// opens the main window instead of the console.
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/process.h"
#include "app/program_start.h"
#include "engine/clock.h"
#include "platform/standard_streams.h"
#include "window/run_window.h"

int main(int argc, char** argv) {
  using namespace sobesednik;
  PrepareStandardStreams();
  Options options;
  if (const std::optional<int> done =
          ReadOptions(ProcessArguments(argc, argv), HelpText(), &options)) {
    return *done;
  }
  return RunInDataFolder(
      Program::kWindow, std::move(options),
      [&argc, argv](Conversation& conversation, const DataFolder&, const Options&) {
        return RunWindow(conversation, SystemClock(), argc, argv);
      });
}
