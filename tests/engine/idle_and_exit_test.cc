// Idle remarks, the start-up loads and the dialogue log written at exit.
#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace sobesednik {
namespace {

using Lines_ = std::vector<std::string>;

// Tests idle remarks, the start-up loads and the log block written at exit. Idle counts ticks to
// the first remark; a remark resets the idle count, so repeated calls each measure a fresh
// silence. The EngineFixture tests check Open and StartupLoad. ExitLog builds the block an exit
// should append: an empty line, a dashed rule, a framed date line, the learned-phrase figure, the
// transcript and a closing rule of '='.
class Idle : public EngineFixture {
 protected:
  // Ticks until the first remark; the number of that tick, or 0 if none came
  // within `limit` ticks.
  int TicksToRemark(int limit = 200) {
    // Ticks count from 1, so the result is the number of IdleTick calls up to and including the
    // one that remarked.
    for (int tick = 1; tick <= limit; ++tick) {
      bool remarked = false;
      EXPECT_TRUE(conversation.IdleTick(&remarked).ok());
      if (remarked) return tick;
    }
    return 0;
  }
};

TEST_F(Idle, RemarkComesBetweenTheSixtiethAndTheNinetiethSilentTick) {
  // Several clock starts are tried, since the threshold is drawn from the clock's milliseconds.
  for (uint32_t start : {0u, 1000u, 4567u, 86'399'000u}) {
    clock.now = start;
    // Twenty remarks in a row from each start; each call begins after the previous remark has
    // reset the count.
    for (int remark = 0; remark < 20; ++remark) {
      const int tick = TicksToRemark();
      EXPECT_GE(tick, 60) << start;
      EXPECT_LE(tick, 90) << start;
    }
  }
  // Without Open, the view colour stays black.
  EXPECT_EQ(View().back(), "Ты здесь?");
  EXPECT_EQ(conversation.dialogue_view().LineColour(View().size() - 1), (Rgb{0, 0, 0}));
}

TEST_F(Idle, ThresholdIsDrawnWithoutWaitingForTheClock) {
  // A clock that stands still: a low draw is drawn again from the following
  // milliseconds, not from readings of the clock, so the tick still ends.
  clock.step = 0;
  for (uint32_t start : {0u, 86'399'999u}) {
    clock.now = start;
    const int tick = TicksToRemark();
    EXPECT_GE(tick, 60) << start;
    EXPECT_LE(tick, 90) << start;
  }
}

TEST_F(Idle, RemarkIsShownInTheProgramsColourAndNotTakenAsTheLastReply) {
  ASSERT_TRUE(conversation.Open().ok());  // program lines white
  Say("привет");
  ASSERT_GT(TicksToRemark(), 0);
  EXPECT_EQ(View(), (Lines_{"Привет.", "Ясно.", "Ты здесь?"}));
  EXPECT_EQ(conversation.dialogue_view().LineColour(2), (Rgb{255, 255, 255}));
  // The remark becomes the current reply but not the last reply, and it adds nothing to the
  // transcript, which holds only the turn's two lines.
  EXPECT_EQ(Reply(), "Ты здесь?");
  EXPECT_EQ(LastReply(), "Ясно.");
  EXPECT_EQ(Transcript().size(), 2u);
  EXPECT_EQ(conversation.memory().idle_ticks, 0);
}

TEST_F(Idle, TurnRestartsTheCount) {
  // A null flag is accepted when the caller does not need to know about a remark.
  for (int i = 0; i < 59; ++i) ASSERT_TRUE(conversation.IdleTick(nullptr).ok());
  EXPECT_EQ(conversation.memory().idle_ticks, 59);
  Say("привет");
  EXPECT_EQ(conversation.memory().idle_ticks, 0);
  // After the reset, a remark again needs at least sixty silent ticks.
  EXPECT_GE(TicksToRemark(), 60);
}

TEST_F(Idle, MissingPausePoolFailsAtEveryDueTickUntilATurn) {
  fs.files.erase(PathOf("Pause.Dat"));
  int failures = 0;
  for (int tick = 1; tick <= 100; ++tick) {
    const Status s = conversation.IdleTick(nullptr);
    if (!s.ok()) {
      EXPECT_EQ(s.message(), "Cannot open file Base\\Pause.Dat");
      // Failures only start once the remark is due.
      EXPECT_GE(tick, 60);
      ++failures;
    }
  }
  EXPECT_GE(failures, 10);  // every tick past the 90th fails again
  // The count keeps rising through failures, so a failed tick does not restart the silence.
  EXPECT_EQ(conversation.memory().idle_ticks, 100);
  EXPECT_TRUE(View().empty());

  // A turn restarts the silence: no tick fails until it is long again.
  ASSERT_EQ(Say("привет"), "");
  EXPECT_EQ(conversation.memory().idle_ticks, 0);
  for (int tick = 1; tick < 60; ++tick) EXPECT_TRUE(conversation.IdleTick(nullptr).ok()) << tick;
  EXPECT_EQ(conversation.memory().idle_ticks, 59);
}

TEST_F(Idle, EmptyPausePoolAddsAnEmptyLine) {
  // An empty pool still remarks, with an empty line.
  Put("Pause.Dat", {});
  ASSERT_GT(TicksToRemark(), 0);
  EXPECT_EQ(View(), (Lines_{""}));
}

TEST_F(EngineFixture, CreateAndStartupLoadReadTheAssociationFile) {
  int figure = 0;
  ASSERT_TRUE(conversation.Open().ok());
  EXPECT_EQ(conversation.memory().user_colour_code, 2);
  EXPECT_EQ(conversation.memory().cpu_colour_code, 3);
  ASSERT_TRUE(conversation.StartupLoad(&figure).ok());
  EXPECT_EQ(figure, 0);
  // An empty file has learned no phrase: 0, not the -1 of its lines less one.
  Put("Words.Dat", {});
  ASSERT_TRUE(conversation.StartupLoad(&figure).ok());
  EXPECT_EQ(figure, 0);
  Put("Words.Dat", {"h", "A^", "B^"});
  ASSERT_TRUE(conversation.StartupLoad(&figure).ok());
  // Three lines less the first give a figure of 2.
  EXPECT_EQ(figure, 2);
}

TEST_F(EngineFixture, CreateAndStartupLoadFailWithTheirOwnSpelling) {
  fs.files.erase(PathOf("Words.Dat"));
  // Open names the file with a lower-case extension, StartupLoad with an upper-case one.
  EXPECT_EQ(conversation.Open().message(), "Cannot open file Base\\Words.dat");
  EXPECT_EQ(conversation.memory().user_colour_code, 0);  // the codes are set after the load
  EXPECT_EQ(conversation.memory().cpu_colour_code, 0);
  int figure = 7;
  EXPECT_EQ(conversation.StartupLoad(&figure).message(), "Cannot open file Base\\Words.Dat");
  // A failed load leaves the figure untouched.
  EXPECT_EQ(figure, 7);
  // The file is found whatever the letter case of its name on disk.
  Put("words.DAT", {"h", "A^"});
  EXPECT_TRUE(conversation.StartupLoad(&figure).ok());
  EXPECT_EQ(figure, 1);
}

class ExitLog : public EngineFixture {
 protected:
  // Builds the block an exit appends for a given figure and transcript lines.
  static Lines_ Block(const std::string& figure, const Lines_& transcript) {
    Lines_ block = {"",
                    std::string(80, '-'),
                    std::string(22, ' ') + std::string(30, '_'),
                    "                      Дата - 15.12.2026   |   Время -4:05:06",
                    std::string(22, ' ') + std::string(30, '~'),
                    "//Загружено фраз выученных программой: " + figure};
    block.insert(block.end(), transcript.begin(), transcript.end());
    block.push_back(std::string(53, '='));
    return block;
  }
};

TEST_F(ExitLog, AppendsTheDatedBlockWithTheTranscript) {
  Put("Log.Dornel", {"старая строка"});
  Say("привет");
  ASSERT_TRUE(conversation.AppendExitLog().ok());
  Lines_ expected = {"старая строка"};
  const Lines_ block = Block("0", {"USER:     Привет.", "CPU:     Ясно."});
  expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(Lines("Log.Dornel"), expected);
  EXPECT_TRUE(fs.locked.empty());
}

TEST_F(ExitLog, EmptyTranscriptPutsTheFigureRightAboveTheClosingLine) {
  Say("привет");
  // NewDialogue empties the transcript, so the closing rule follows the figure line directly.
  conversation.NewDialogue();
  ASSERT_TRUE(conversation.AppendExitLog().ok());
  EXPECT_EQ(Lines("Log.Dornel"), Block("0", {}));
}

TEST_F(ExitLog, FigureCountsTheKeysLearnedDuringTheRun) {
  Say("привет");
  Say("как дела");  // learns the key "КАК ДЕЛА."
  ASSERT_TRUE(conversation.AppendExitLog().ok());
  ASSERT_TRUE(conversation.AppendExitLog().ok());  // two exits, two blocks
  const Lines_ lines = Lines("Log.Dornel");
  // Lines_(4) only sizes the block: each block holds four transcript lines, so index 5 is the
  // first block's figure, 9 its last reply, 10 its closing rule and 11 the empty line opening the
  // second block.
  ASSERT_EQ(lines.size(), 2 * Block("1", Lines_(4)).size());
  EXPECT_EQ(lines[5], "//Загружено фраз выученных программой: 1");
  EXPECT_EQ(lines[9], "CPU:     Ясно.");
  EXPECT_EQ(lines[10], std::string(53, '='));
  EXPECT_EQ(lines[11], "");
}

TEST_F(ExitLog, FailureLeavesTheLogAsItWas) {
  const std::pair<std::function<void(ExitLog&)>, const char*> cases[] = {
      {[](ExitLog& t) { t.fs.files.erase(t.PathOf("Log.Dornel")); },
       "Cannot open file Base\\Log.Dornel"},
      {[](ExitLog& t) { t.fs.files.erase(t.PathOf("Words.Dat")); },
       "Cannot open file Base\\Words.dat"},
      {[](ExitLog& t) { t.fs.unwritable.insert(t.PathOf("Log.Dornel")); },
       "Cannot create file Base\\Log.Dornel"},
  };
  for (const auto& [breakage, message] : cases) {
    // Knowledge is restored each round, since an earlier case may have erased Words.Dat.
    PutDefaultKnowledge();
    Put("Log.Dornel", {"старое"});
    fs.unwritable.clear();
    breakage(*this);
    EXPECT_EQ(Utf(conversation.AppendExitLog().message()), message);
    // Where the log still exists, it must hold its old single line, saved with CRLF.
    if (fs.files.count(PathOf("Log.Dornel")) != 0) {
      EXPECT_EQ(fs.files[PathOf("Log.Dornel")], Cp("старое\r\n"));
    }
    EXPECT_TRUE(fs.locked.empty());
  }
}

}  // namespace
}  // namespace sobesednik
