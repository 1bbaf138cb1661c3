// Tests of the console's loop in-process: the front end runs on an in-memory
// knowledge folder with standard input, output and error on pipes, and its
// time comes from a fake clock that the test moves. Each wake-up of the wait is
// played by a Step() at the moment the loop would wake, so the timing rules
// of the idle and exchange ticks are checked to the millisecond without
// waiting: the first exchange tick 3 s after start, the period of the ticks
// once the file has been read, and a late tick run once, not in a burst.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "console/console_front_end.h"
#include "engine/conversation.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_knowledge.h"
#include "tests/fakes/fake_knowledge_folder.h"
#include "tests/fakes/test_pipe.h"

namespace sobesednik {
namespace {

using std::chrono::milliseconds;

// Any moment will do as the steady clock's reading at start.
constexpr milliseconds kStart{7'000'000};

class ConsoleLoop : public ::testing::Test, public FakeKnowledgeFolder {
 protected:
  ConsoleLoop() {
    clock.steady = kStart;
    in_.DontWaitOnRead();
  }

  // Starts the front end, in the Cpu\Cpu mode with `exchange`.
  void Begin(std::optional<ConsoleExchange> exchange = std::nullopt) {
    front_end_.emplace(conversation, clock, in_.read_end(), out_.write_end(), err_.write_end(),
                       exchange);
    front_end_->Begin();
    Collect();
  }

  // Runs the loop as a process that is never held up would, up to
  // `at` milliseconds after the start: the clock moves to each moment the loop
  // wakes for a tick, and the loop takes its step there.
  void RunUntil(milliseconds at) {
    for (int steps = 0; steps < 100000 && !exit_code; ++steps) {
      const milliseconds wait = front_end_->TimeUntilDue();
      if (clock.steady + wait > kStart + at) break;
      clock.Advance(wait);
      Wake(false);
    }
    if (clock.steady < kStart + at) clock.steady = kStart + at;
  }

  // The process was held up until `at` milliseconds after the start (stopped,
  // or busy): the loop wakes once there, late for whatever fell due meanwhile.
  void WakeLateAt(milliseconds at) {
    clock.steady = kStart + at;
    Wake(false);
  }

  // Types a line on standard input; the loop wakes for it at once.
  void Type(const std::string& utf8_line) {
    const std::string bytes = utf8_line + "\n";
    ASSERT_TRUE(in_.Write(bytes));
    Wake(true);
  }

  // One step of the loop; notes the moment of each tick it ran.
  void Wake(bool input_ready) {
    const int32_t idle_before = conversation.memory().idle_ticks;
    const size_t reads_before = ExchangeReads();
    exit_code = front_end_->Step(input_ready);
    const milliseconds now = clock.steady - kStart;
    if (conversation.memory().idle_ticks != idle_before) idle_ticks.push_back(now.count());
    if (ExchangeReads() != reads_before) exchange_ticks.push_back(now.count());
    Collect();
  }

  size_t ExchangeReads() const {
    size_t n = 0;
    for (const std::string& path : fs.reads) n += path == exchange_system_path ? 1 : 0;
    return n;
  }

  // Moves what the front end wrote into `out` and `err`.
  void Collect() {
    out_.ReadWaiting(&out);
    err_.ReadWaiting(&err);
  }

  std::vector<std::string> OutLines() const {
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
         start = end + 1) {
      lines.push_back(out.substr(start, end - start));
    }
    return lines;
  }

  size_t Occurrences(const std::string& part) const {
    size_t n = 0;
    for (size_t at = err.find(part); at != std::string::npos; at = err.find(part, at + 1)) ++n;
    return n;
  }

  // Puts one phrase in the exchange file as another copy would.
  void PutExchange(const std::string& utf8_phrase) {
    fs.files[exchange_system_path] = Cp(utf8_phrase) + "\r\n";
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
  std::string exchange_system_path = "Txt.Dat";
  std::string out, err;
  std::vector<long> idle_ticks, exchange_ticks;  // milliseconds after the start
  std::optional<int> exit_code;

 private:
  TestPipe in_, out_, err_;
  std::optional<ConsoleFrontEnd> front_end_;
};

// --- the idle tick ------------------------------------------------------------

TEST_F(ConsoleLoop, IdleTicksComeEverySecondAndALateOneRunsOnce) {
  Begin();
  RunUntil(milliseconds(3500));
  EXPECT_EQ(idle_ticks, (std::vector<long>{1000, 2000, 3000}));
  // Held up for ten seconds: one tick for all of them, and the next a second
  // after it.
  WakeLateAt(milliseconds(13700));
  RunUntil(milliseconds(16000));
  EXPECT_EQ(idle_ticks, (std::vector<long>{1000, 2000, 3000, 13700, 14700, 15700}));
  EXPECT_EQ(conversation.memory().idle_ticks, 6);
}

TEST_F(ConsoleLoop, AnIdleTickHeldUpByATurnIsNotMadeUpFor) {
  Begin();
  RunUntil(milliseconds(999));
  clock.Advance(milliseconds(2500));  // a slow turn on a line typed just before the tick
  Type("привет");
  RunUntil(milliseconds(5000));
  EXPECT_EQ(idle_ticks, (std::vector<long>{3499, 4499}));
  EXPECT_EQ(OutLines(), std::vector<std::string>{"Ясно."});
}

// --- the exchange tick ----------------------------------------------------------

TEST_F(ConsoleLoop, ExchangeTicksEveryThreeSecondsUntilARead) {
  // Missing at first: the ticks keep the 3 s period and the failure is
  // reported once. Once read, the ticks come at the interval, counted from
  // the read.
  Begin(ConsoleExchange{"Txt.Dat", 250});
  EXPECT_NE(err.find("Режим Cpu\\Cpu: файл обмена Txt.Dat, интервал 250 мс\n"), std::string::npos)
      << err;
  RunUntil(milliseconds(2999));
  EXPECT_TRUE(exchange_ticks.empty());
  RunUntil(milliseconds(7000));
  EXPECT_EQ(exchange_ticks, (std::vector<long>{3000, 6000}));
  EXPECT_EQ(Occurrences("Cannot open file Txt.Dat: no such file\n"), 1u) << err;
  EXPECT_EQ(out, "");

  PutExchange("Давай поговорим о погоде");
  RunUntil(milliseconds(10000));
  EXPECT_EQ(exchange_ticks, (std::vector<long>{3000, 6000, 9000, 9250, 9500, 9750, 10000}));
  // Each tick answered the reply the one before it wrote.
  const std::vector<std::string> replies = OutLines();
  ASSERT_EQ(replies.size(), 5u) << out;
  EXPECT_EQ(Utf(fs.files["Txt.Dat"]), replies.back() + "\r\n");
  EXPECT_EQ(TranscriptUsers().front(), "Давай поговорим о погоде.");
  EXPECT_EQ(Occurrences("Cannot"), 1u) << err;
}

TEST_F(ConsoleLoop, LateExchangeTickRunsOnceAndTheIntervalCountsFromIt) {
  PutExchange("Давай поговорим о погоде");
  Begin(ConsoleExchange{"Txt.Dat", 400});
  RunUntil(milliseconds(2000));
  WakeLateAt(milliseconds(3700));
  EXPECT_EQ(OutLines().size(), 1u) << out;
  RunUntil(milliseconds(4500));
  EXPECT_EQ(exchange_ticks, (std::vector<long>{3700, 4100, 4500}));

  // A late failing tick: once, then the interval from it; a failure after
  // the first read keeps the period.
  fs.files.erase("Txt.Dat");
  WakeLateAt(milliseconds(20000));
  RunUntil(milliseconds(21000));
  EXPECT_EQ(exchange_ticks, (std::vector<long>{3700, 4100, 4500, 20000, 20400, 20800}));
  EXPECT_EQ(Occurrences("Cannot open file Txt.Dat: no such file\n"), 1u) << err;
}

TEST_F(ConsoleLoop, FailuresOfAnExchangeInASubfolderAreReportedOncePerStreak) {
  // "\" separates folders; while the folder is missing every read fails.
  exchange_system_path = "sub/x.dat";
  Begin(ConsoleExchange{"sub\\x.dat", 20});
  RunUntil(milliseconds(9500));
  EXPECT_EQ(exchange_ticks.size(), 3u);
  EXPECT_EQ(Occurrences("Cannot open file sub\\x.dat: no such file\n"), 1u) << err;

  PutExchange("Давай поговорим о погоде");
  RunUntil(milliseconds(12100));
  const size_t replies = OutLines().size();
  EXPECT_GE(replies, 5u) << out;

  // The folder goes away: a new streak, reported once however many ticks fail.
  fs.files.erase("sub/x.dat");
  RunUntil(milliseconds(30000));
  EXPECT_EQ(Occurrences("Cannot open file sub\\x.dat: no such file\n"), 2u) << err;
  EXPECT_EQ(OutLines().size(), replies);
  EXPECT_EQ(fs.files.count("Txt.Dat"), 0u);
}

TEST_F(ConsoleLoop, AReplyIsPrintedOnlyOnceWritten) {
  // The file can be read but not written: every tick's turn runs up to the
  // write, answering the phrase the file still holds, and prints nothing.
  PutExchange("Давай поговорим о погоде");
  fs.unwritable.insert("Txt.Dat");
  Begin(ConsoleExchange{"Txt.Dat", 20});
  RunUntil(milliseconds(4000));
  EXPECT_EQ(out, "");
  EXPECT_EQ(Occurrences("Cannot create file Txt.Dat: permission denied\n"), 1u) << err;
  EXPECT_EQ(Utf(fs.files["Txt.Dat"]), "Давай поговорим о погоде\r\n");
  const std::vector<std::string> users = TranscriptUsers();
  EXPECT_GT(users.size(), 1u);
  for (const std::string& user : users) EXPECT_EQ(user, "Давай поговорим о погоде.");
}

TEST_F(ConsoleLoop, TypedLineAnswersTheExchangeAtOnce) {
  // Before the first read the exchange buffer holds the insult list, so a
  // typed line answers that (an insult's reply) and writes it over what the
  // file held, which starts a talk; after a read a typed line answers the
  // reply the copy last wrote, and the ticks come at the interval, no longer
  // 3 s apart.
  PutExchange("Давай поговорим о погоде");
  Begin(ConsoleExchange{"Txt.Dat", 20000});
  Type("привет");
  ASSERT_EQ(OutLines().size(), 1u) << out;
  EXPECT_EQ(Utf(fs.files["Txt.Dat"]), OutLines()[0] + "\r\n");
  RunUntil(milliseconds(3000));
  ASSERT_EQ(OutLines().size(), 2u) << out;
  RunUntil(milliseconds(22999));
  EXPECT_EQ(OutLines().size(), 2u) << out;
  Type("как дела");
  ASSERT_EQ(OutLines().size(), 3u) << out;
  EXPECT_EQ(exchange_ticks, std::vector<long>{3000});
  EXPECT_EQ(Utf(fs.files["Txt.Dat"]), OutLines()[2] + "\r\n");
  const std::vector<std::string> users = TranscriptUsers();
  ASSERT_EQ(users.size(), 3u);
  // The file's first phrase was never read: the read found the first reply.
  EXPECT_EQ(users[1], OutLines()[0]);
  EXPECT_EQ(users[2], OutLines()[1]);
  RunUntil(milliseconds(23000));
  EXPECT_EQ(exchange_ticks, (std::vector<long>{3000, 23000}));
}

TEST_F(ConsoleLoop, FarewellFromTheExchangeEndsTheLoop) {
  PutExchange("Пока.");
  Begin(ConsoleExchange{"Txt.Dat", 20});
  RunUntil(milliseconds(10000));
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(exchange_ticks, std::vector<long>{3000});
  EXPECT_EQ(OutLines().size(), 1u) << out;
}

}  // namespace
}  // namespace sobesednik
