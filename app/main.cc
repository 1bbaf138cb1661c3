// The program's entry point: reads the command line and starts a front end
// on the knowledge folder "Base" of the working directory: the main window
// when there is a display, the console otherwise or when asked for, and the
// console in the Cpu\Cpu mode for --cpu-cpu.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "console/console_front_end.h"
#include "engine/clock.h"
#include "engine/conversation.h"
#include "knowledge/file_system.h"
#include "knowledge/knowledge_folder.h"
#ifdef SOBESEDNIK_WINDOW
#include "window/window_app.h"
#endif

#ifndef SOBESEDNIK_VERSION
#define SOBESEDNIK_VERSION "unknown"
#endif

namespace {

#ifdef SOBESEDNIK_WINDOW
// Whether a window can be shown: a display to draw on, or a Qt platform
// chosen by hand (such as "offscreen").
bool HaveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  using namespace sobesednik;
  KnowledgeFolder folder(DefaultFileSystem(), ".");
  Options options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  RefuseKnowledgeExchange(folder, &options);
  if (!options.error.empty()) {
    std::fprintf(stderr, "sobesednik: %s\n%s", options.error.c_str(), HelpText().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("sobesednik %s\n", SOBESEDNIK_VERSION);
    return 0;
  }

  // Dates in the dialogue log follow the user's locale.
  std::setlocale(LC_ALL, "");
  // A reader that goes away must not end the dialogue half-way through a save.
  std::signal(SIGPIPE, SIG_IGN);

  // Saves killed part-way in earlier runs may have left temporary files.
  folder.RemoveDeadTemporaries();
  Conversation conversation(folder, SystemClock());
#ifdef SOBESEDNIK_WINDOW
  if (!options.console && HaveDisplay()) return RunWindow(conversation, SystemClock(), argc, argv);
#endif
  std::optional<ConsoleExchange> exchange;
  if (options.cpu_cpu) exchange = ConsoleExchange{options.exchange_path, options.interval_ms};
  ConsoleFrontEnd console(conversation, 0, 1, 2, exchange);
  return console.Run();
}
