// Tests of a long run: the transcript reaches the dialogue log in blocks as
// it goes, the dialogue view keeps only its newest lines, and a large log is
// handed on to a dated name instead of being loaded and saved at every exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dialogue_log.h"
#include "tests/engine/engine_fixture.h"

namespace sobesednik {
namespace {

using Lines_ = std::vector<std::string>;

// The transcript lines of every block of a log, block by block.
std::vector<Lines_> BlocksOf(const Lines_& log) {
  std::vector<Lines_> blocks;
  bool open = false;
  for (const std::string& line : log) {
    if (line == std::string(80, '-')) {
      blocks.emplace_back();
      open = true;
    } else if (line == std::string(53, '=')) {
      open = false;
    } else if (open && (line.starts_with("USER:") || line.starts_with("CPU:"))) {
      blocks.back().push_back(line);
    }
  }
  return blocks;
}

class LongRun : public EngineFixture {
 protected:
  // Every phrase is answered from one association, so turns learn nothing
  // and stay cheap however many there are.
  LongRun() { Put("Words.Dat", {"Ассоциации", "ФРАЗА^Ответ;"}); }

  // One turn on the n-th of a few phrases; notes the transcript lines it
  // should give. Returns the turn's message, or "".
  std::string Turn(int n) {
    const std::string phrase = "фраза " + std::to_string(n % 40);
    const std::string message = Say(phrase);
    said.push_back("USER:     Ф" + phrase.substr(2) + ".");
    said.push_back("CPU:     " + Reply());
    return message;
  }

  Lines_ said;  // every transcript line so far, in order
};

// A run twice the transcript's bound: the log gets a block of exactly the
// bound as soon as it is reached, the transcript begins afresh, the exit
// writes only the rest, and the blocks together hold every line in order.
// The view meanwhile keeps only its newest lines, and "<" still takes back
// the last of them.
TEST_F(LongRun, TranscriptGoesToTheLogInBlocksAndTheViewStaysBounded) {
  const int bound = Conversation::kTranscriptBlockLines;
  for (int i = 0; i < bound / 2 - 1; ++i) ASSERT_EQ(Turn(i), "");
  EXPECT_EQ(BlocksOf(Lines("Log.Dornel")).size(), 0u);
  EXPECT_EQ(conversation.transcript().Count(), bound - 2);

  ASSERT_EQ(Turn(bound / 2), "");
  EXPECT_EQ(BlocksOf(Lines("Log.Dornel")), std::vector<Lines_>{said});
  EXPECT_EQ(conversation.transcript().Count(), 0);

  ASSERT_EQ(Turn(bound / 2 + 1), "");
  EXPECT_EQ(conversation.transcript().Count(), 2);
  ASSERT_TRUE(conversation.AppendExitLog().ok());
  const std::vector<Lines_> blocks = BlocksOf(Lines("Log.Dornel"));
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1], Lines_(said.end() - 2, said.end()));

  const Lines_ view = View();
  ASSERT_EQ(view.size(), static_cast<size_t>(DialogueView::kMaxLines));
  EXPECT_EQ(view.front(), said[said.size() - view.size()].substr(10));
  EXPECT_EQ(view.back(), Reply());
  conversation.UndoLastLine();
  EXPECT_EQ(View().back(), said[said.size() - 2].substr(10));
}

// The transcript also goes to the log once its first line is an hour old;
// the hour counts from the first line of each block.
TEST_F(LongRun, TranscriptAnHourOldGoesToTheLog) {
  const uint64_t hour = Conversation::kTranscriptBlockMs;
  clock.steady = std::chrono::milliseconds(5000);
  Turn(1);
  clock.Advance(std::chrono::milliseconds(hour - 1));
  Turn(2);
  EXPECT_EQ(BlocksOf(Lines("Log.Dornel")).size(), 0u);
  clock.Advance(std::chrono::milliseconds(1));
  Turn(3);
  EXPECT_EQ(BlocksOf(Lines("Log.Dornel")), std::vector<Lines_>{said});
  said.clear();
  clock.Advance(std::chrono::milliseconds(hour - 1));
  Turn(4);
  clock.Advance(std::chrono::milliseconds(hour - 1));
  Turn(5);
  EXPECT_EQ(BlocksOf(Lines("Log.Dornel")).size(), 1u);
  EXPECT_EQ(conversation.transcript().Count(), 4);
}

// A block that cannot be written fails the turn after its reply: the turn
// counts, the transcript keeps its lines and the next turn writes them all.
TEST_F(LongRun, BlockThatCannotBeWrittenIsWrittenByALaterTurn) {
  clock.steady = std::chrono::milliseconds(0);
  Turn(1);
  fs.unwritable.insert(PathOf("Log.Dornel"));
  clock.steady = std::chrono::milliseconds(Conversation::kTranscriptBlockMs);
  EXPECT_EQ(Turn(2), "Cannot create file Base\\Log.Dornel");
  EXPECT_TRUE(result.ran && result.clear_input);
  EXPECT_EQ(View().back(), Reply());
  EXPECT_EQ(conversation.memory().last_reply, conversation.memory().current_reply);
  EXPECT_EQ(conversation.transcript().Count(), 4);
  fs.unwritable.clear();
  EXPECT_EQ(Turn(3), "");
  EXPECT_EQ(BlocksOf(Lines("Log.Dornel")), std::vector<Lines_>{said});
  EXPECT_TRUE(fs.locked.empty());
}

// The view keeps its newest lines however they come, and its observer sees
// every line that leaves.
TEST(DialogueViewBound, KeepsTheNewestLinesAndTellsTheObserver) {
  struct Mirror : DialogueViewObserver {
    Lines_ lines;
    void LineAdded(const std::string& text, Rgb) override { lines.push_back(text); }
    void LineRemoved(int index) override { lines.erase(lines.begin() + index); }
    void Cleared() override { lines.clear(); }
  } mirror;
  DialogueView view;
  view.SetObserver(&mirror);
  const int max = DialogueView::kMaxLines;
  for (int i = 0; i < max - 1; ++i) view.Add(std::to_string(i));
  view.SetColour(kTeal);
  view.Add("a\r\nb\nc");  // three lines at once: two of the oldest leave
  ASSERT_EQ(view.Count(), max);
  EXPECT_EQ(view.Line(0), "2");
  EXPECT_EQ(view.Line(max - 1), "c");
  EXPECT_EQ(view.LineColour(max - 3), kTeal);
  EXPECT_EQ(view.LineColour(max - 4), (Rgb{0, 0, 0}));
  EXPECT_EQ(mirror.lines.size(), static_cast<size_t>(max));
  EXPECT_EQ(mirror.lines.front(), "2");
  EXPECT_EQ(mirror.lines.back(), "c");
  view.SetObserver(nullptr);
}

// A log past the size limit is renamed to a dated name before the block is
// appended, and the block begins a new log: the old bytes are neither read
// nor changed, and a taken name is never overwritten. A log at the limit, or
// one that cannot be renamed, gets the block appended where it is.
TEST_F(EngineFixture, LargeLogIsHandedOnToADatedName) {
  const std::string big = std::string(kLogHandOnBytes - 2, 'x') + "\r\n";  // at the limit
  struct Case {
    std::string log;
    Lines_ taken;       // dated names already there
    int refused;        // how many dated names, from the first, refuse the rename
    std::string dated;  // where the old log ends up; "" when it stays
  };
  const Case cases[] = {
      {big, {}, 0, ""},
      {big + "y", {}, 0, "Log-2026-12-15.Dornel"},
      {big + "y",
       {"Log-2026-12-15.Dornel", "log-2026-12-15-2.dornel"},
       0,
       "Log-2026-12-15-3.Dornel"},
      {big + "y", {}, 1, "Log-2026-12-15-2.Dornel"},  // taken unseen: the next name
      {big + "y", {}, 1000, ""},                      // every rename refused
  };
  Say("привет");
  const Lines_ transcript = {"USER:     Привет.", "CPU:     Ясно."};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dated + " " + std::to_string(c.log.size()));
    fs.files.clear();
    PutDefaultKnowledge();
    fs.files[PathOf("Log.Dornel")] = c.log;
    for (const std::string& name : c.taken) fs.files[PathOf(name)] = "taken " + name;
    fs.unwritable.clear();
    for (int n = 1; n <= c.refused; ++n) {
      fs.unwritable.insert(
          PathOf("Log-2026-12-15" + (n == 1 ? "" : "-" + std::to_string(n)) + ".Dornel"));
    }
    fs.reads.clear();

    ASSERT_TRUE(conversation.AppendExitLog().ok());
    const std::vector<std::string> reads = fs.reads;
    const Lines_ log = Lines("Log.Dornel");
    if (c.dated.empty()) {
      ASSERT_GT(log.size(), 1u);
      EXPECT_TRUE(log.front() == std::string(kLogHandOnBytes - 2, 'x'));
      EXPECT_EQ(BlocksOf(log), std::vector<Lines_>{transcript});
    } else {
      EXPECT_TRUE(fs.files[PathOf(c.dated)] == c.log) << "the dated log holds the old bytes";
      EXPECT_EQ(BlocksOf(log), std::vector<Lines_>{transcript});
      EXPECT_EQ(log.size(), 9u) << "the new log holds the block alone";
      for (const std::string& read : reads) EXPECT_NE(read, PathOf("Log.Dornel"));
    }
    for (const std::string& name : c.taken) EXPECT_EQ(fs.files[PathOf(name)], "taken " + name);
    EXPECT_TRUE(fs.locked.empty());
  }
}

}  // namespace
}  // namespace sobesednik
