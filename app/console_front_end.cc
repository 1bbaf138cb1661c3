// ConsoleFrontEnd: reading lines with poll() so that the one-second idle tick
// runs while the user is silent.
#include "app/console_front_end.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "engine/texts.h"
#include "knowledge/cp1251.h"

namespace sobesednik {
namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kTick{1000};

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nobody is listening any more; the dialogue goes on regardless
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

ConsoleFrontEnd::ConsoleFrontEnd(Conversation& conversation, int in_fd, int out_fd, int err_fd)
    : conversation_(conversation), in_fd_(in_fd), out_fd_(out_fd), err_fd_(err_fd) {}

void ConsoleFrontEnd::Report(const Status& status) { Note(Cp1251ToUtf8(status.message()) + "\n"); }

void ConsoleFrontEnd::Say(const std::string& cp1251_line) {
  WriteAll(out_fd_, Cp1251ToUtf8(cp1251_line) + "\n");
}

void ConsoleFrontEnd::Note(const std::string& utf8_text) { WriteAll(err_fd_, utf8_text); }

void ConsoleFrontEnd::Prompt() {
  if (interactive_) Note("> ");
}

void ConsoleFrontEnd::Start() {
  interactive_ = ::isatty(in_fd_) == 1;
  if (Status s = conversation_.Create(); !s.ok()) Report(s);
  LoadKnowledge();
}

bool ConsoleFrontEnd::LoadKnowledge() {
  int figure = 0;
  if (Status s = conversation_.StartupLoad(&figure); !s.ok()) {
    Report(s);
    return false;
  }
  loaded_ = true;
  Note(Cp1251ToUtf8(texts::LearnedFigureLabel()) + std::to_string(figure) + "\n");
  return true;
}

bool ConsoleFrontEnd::Answer(std::string_view utf8_line) {
  // Like the window's input field, the console takes no phrase until the
  // knowledge has been loaded once.
  if (!loaded_ && !LoadKnowledge()) return false;
  TurnResult result;
  if (Status s = conversation_.RunTurn(Utf8ToCp1251(utf8_line), &result); !s.ok()) {
    Report(s);
    return false;
  }
  if (!result.ran) return false;
  Say(conversation_.state().CurrentReply);
  idle_failure_.clear();
  return result.farewell && Exit();
}

void ConsoleFrontEnd::Tick() {
  bool remarked = false;
  const Status s = conversation_.IdleTick(&remarked);
  if (!s.ok()) {
    // The same failure comes back at every tick until a turn resets the
    // count: report it once.
    if (s.message() != idle_failure_) Report(s);
    idle_failure_ = s.message();
    return;
  }
  if (remarked) {
    idle_failure_.clear();
    Say(conversation_.state().CurrentReply);
    Prompt();
  }
}

bool ConsoleFrontEnd::Exit() {
  if (Status s = conversation_.AppendExitLog(); !s.ok()) {
    Report(s);
    return false;
  }
  return true;
}

int ConsoleFrontEnd::Run() {
  Start();
  Prompt();
  std::string pending;
  auto next_tick = SteadyClock::now() + kTick;
  char buffer[65536];
  for (;;) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next_tick - SteadyClock::now());
    pollfd fd{in_fd_, POLLIN, 0};
    const int ready = ::poll(&fd, 1, wait.count() > 0 ? static_cast<int>(wait.count()) : 0);
    if (ready < 0 && errno != EINTR) return Exit() ? 0 : 1;
    if (ready <= 0) {
      if (SteadyClock::now() >= next_tick) {
        Tick();
        next_tick += kTick;
        // After a long stall (a suspended process) tick on from now.
        if (next_tick < SteadyClock::now()) next_tick = SteadyClock::now() + kTick;
      }
      continue;
    }
    const ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return Exit() ? 0 : 1;
    }
    if (n == 0) {
      // End of input: a last line without its line break still counts.
      std::string_view last(pending);
      if (last.ends_with('\r')) last.remove_suffix(1);
      if (!last.empty() && Answer(last)) return 0;
      return Exit() ? 0 : 1;
    }
    pending.append(buffer, static_cast<size_t>(n));
    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string_view line(pending.data() + start, end - start);
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (!line.empty() && Answer(line)) return 0;
      Prompt();
    }
    pending.erase(0, start);
  }
}

}  // namespace sobesednik
