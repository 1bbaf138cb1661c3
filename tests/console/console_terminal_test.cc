// The console on a terminal: the front end runs in-process on a
// pseudo-terminal, its time on a fake clock, and the test types keys as a
// terminal sends them (the cursor keys, Home, End, Delete, Backspace, Up) and
// reads what the terminal shows. A line is edited before it becomes a
// phrase, nothing of a key's escape sequence reaches a phrase, Up brings
// back a line typed before, and an idle remark or a Cpu\Cpu reply arriving
// while a line is typed goes above it, the line drawn again below.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/console_front_end.h"
#include "engine/conversation.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_knowledge.h"
#include "tests/fakes/fake_knowledge_folder.h"

namespace sobesednik {
namespace {

using std::chrono::milliseconds;

// Keys as an xterm sends them.
constexpr char kLeft[] = "\x1b[D";
constexpr char kRight[] = "\x1b[C";
constexpr char kUp[] = "\x1b[A";
constexpr char kDown[] = "\x1b[B";
constexpr char kHome[] = "\x1b[H";
constexpr char kEnd[] = "\x1b[F";
constexpr char kDelete[] = "\x1b[3~";
constexpr char kBackspace[] = "\x7f";
constexpr char kEnter[] = "\r";

class ConsoleTerminal : public ::testing::Test, public FakeKnowledgeFolder {
 protected:
  ConsoleTerminal() {
    ::setenv("TERM", "xterm", 1);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    EXPECT_EQ(::openpty(&master_, &terminal_, nullptr, nullptr, &size), 0);
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
    clock.now = SeedForDieRoll(2);
    clock.steady = milliseconds(5'000'000);
  }
  ~ConsoleTerminal() override {
    front_end_.reset();  // gives the terminal back before it closes
    ::close(terminal_);
    ::close(master_);
  }

  void Begin(std::optional<ConsoleExchange> exchange = std::nullopt) {
    front_end_.emplace(conversation, clock, terminal_, terminal_, terminal_, exchange);
    front_end_->Begin();
    Show();
  }

  // Sends `keys` as the terminal would and lets the loop take every key
  // that has come.
  void Type(const std::string& keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    // The terminal hands keys on a moment after they were sent.
    for (int idle = 0; idle < 3 && !exit_code;) {
      pollfd fd{terminal_, POLLIN, 0};
      if (::poll(&fd, 1, 50) > 0) {
        exit_code = front_end_->Step(true);
        idle = 0;
      } else {
        ++idle;
      }
      Show();
    }
  }

  // Lets `span` of silence pass, a loop step at every tick.
  void Wait(milliseconds span) {
    const milliseconds end = clock.steady + span;
    while (!exit_code && clock.steady < end) {
      clock.Advance(std::min(front_end_->TimeUntilDue(), end - clock.steady));
      exit_code = front_end_->Step(false);
      Show();
    }
  }

  // What the terminal has shown since the last look, added to `screen`.
  void Show() {
    char buffer[4096];
    for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;) screen.append(buffer, n);
  }

  std::vector<std::string> TranscriptUsers() const {
    std::vector<std::string> users;
    for (const std::string& line : conversation.transcript().CopyLines()) {
      const std::string text = Utf(line);
      if (text.starts_with("USER:     ")) users.push_back(text.substr(10));
    }
    return users;
  }

  FakeClock clock;
  Conversation conversation{folder, clock};
  std::string screen;
  std::optional<int> exit_code;

 private:
  int master_ = -1, terminal_ = -1;
  std::optional<ConsoleFrontEnd> front_end_;
};

TEST_F(ConsoleTerminal, KeysEditTheLineAndNothingOfThemReachesThePhrase) {
  Begin();
  ASSERT_NE(screen.find("> "), std::string::npos) << screen;
  const struct {
    const char* what;
    std::string keys;
    std::string phrase;
  } cases[] = {
      {"the cursor keys", std::string("Прв") + kLeft + "и" + kRight + "ет", "Привет."},
      {"Home, End, Delete and Backspace",
       std::string("хорошоо") + kHome + kDelete + "Х" + kEnd + kBackspace + "!", "Хорошо!"},
      {"Up and Down through the lines typed before", std::string(kUp) + kUp + kDown, "Хорошо!"},
      {"a line brought back and edited", std::string(kUp) + kUp + kUp + kBackspace + "т!",
       "Привет!"},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Type(c.keys + kEnter);
    expected.push_back(c.phrase);
    EXPECT_EQ(TranscriptUsers(), expected) << screen;
  }
  EXPECT_FALSE(exit_code);
  for (const char* file : {"W1.Dat", "W2.Dat", "Words.Dat"}) {
    for (const std::string& line : Lines(file)) EXPECT_EQ(line.find('['), std::string::npos);
  }

  // Ctrl+D on an empty line ends the dialogue, which is logged.
  Type("\x04");
  EXPECT_EQ(exit_code, 0);
  const std::vector<std::string> log = Lines("Log.Dornel");
  EXPECT_NE(std::find(log.begin(), log.end(), "USER:     Хорошо!"), log.end());
}

TEST_F(ConsoleTerminal, AnIdleRemarkGoesAboveTheLineBeingTyped) {
  Put("Pause.Dat", {"Ты ещё здесь?"});
  Begin();
  Type(std::string("Првет") + kLeft + kLeft + kLeft);
  const size_t typed = screen.size();
  Wait(milliseconds(91'000));
  const std::string after = screen.substr(typed);
  const size_t remark = after.find("Ты ещё здесь?\r\n");
  ASSERT_NE(remark, std::string::npos) << after;
  // The line is drawn again below the remark, and typing goes on where the
  // cursor was.
  EXPECT_NE(after.find("> Првет", remark), std::string::npos) << after;
  Type(std::string("и") + kEnter);
  EXPECT_EQ(TranscriptUsers(), std::vector<std::string>{"Привет."});
}

TEST_F(ConsoleTerminal, CpuCpuRepliesGoAboveTheLineBeingTyped) {
  fs.files["Txt.Dat"] = Cp("Как погода?\r\n");
  Begin(ConsoleExchange{"Txt.Dat", 500});
  Type("набираю");
  const size_t typed = screen.size();
  Wait(milliseconds(4'000));
  const std::string after = screen.substr(typed);
  const size_t last_reply = after.rfind('\n');
  ASSERT_NE(last_reply, std::string::npos) << after;
  EXPECT_GE(TranscriptUsers().size(), 2u);
  EXPECT_NE(after.find("> набираю", last_reply), std::string::npos) << after;
}

}  // namespace
}  // namespace sobesednik
