// The learner's batches: answers going round the lines of one key, another
// copy's turn between two batches, stopping after a batch, and failures that
// change nothing.
#include "commands/learner.h"

#include <gtest/gtest.h>

#include <thread>

#include "commands/dialogue_text.h"
#include "engine/conversation.h"
#include "tests/commands/commands_fixture.h"
#include "tests/fakes/fake_clock.h"

namespace sobesednik {
namespace {

class LearnerTest : public CommandsFixture {
 protected:
  Status Learn(const std::vector<std::string>& utf8_lines, LearnOptions options = {}) {
    std::vector<std::string> phrases;
    for (const std::string& line : utf8_lines) phrases.push_back(PhraseFromUtf8(line));
    return LearnDialogues(folder, {Dialogue(phrases.begin(), phrases.end())}, options, &counts,
                          &stopped);
  }

  LearnCounts counts;
  bool stopped = false;
};

// A key on two lines: each answer goes to the one that stands first, which
// then moves to the end, so answers take the lines in turn. (A turn would
// answer "Да." from the association file once it has answers; learn treats
// every line as a turn that reached learning.)
TEST_F(LearnerTest, AnswersToAKeyOnSeveralLinesTakeThemInTurn) {
  for (int64_t batch : {INT64_MAX, int64_t{1}}) {
    Put("Words.Dat", {"H", "ДА.^", "ДА.^"});
    LearnOptions options;
    options.batch_phrases = batch;
    ASSERT_TRUE(Learn({"Да.", "раз", "Да.", "два", "Да.", "три"}, options).ok());
    EXPECT_EQ(Lines("Words.Dat"), (std::vector<std::string>{"H", "РАЗ.^", "ДВА.^", "ДА.^Два.;",
                                                            "ТРИ.^", "ДА.^Раз.;Три.;"}))
        << "batch " << batch;
    EXPECT_EQ(counts.keys_added, 3);
    EXPECT_EQ(counts.answers_added, 3);
    EXPECT_EQ(counts.phrases_learned, 5);
  }
}

// The learner keeps the number of the key a phrase was found or learned
// under, for the answer of the phrase after it. That number belongs to one
// dialogue and one reading of the association file: the first phrase of the
// next text, or a file another program rewrote between batches, is looked up
// afresh.
TEST_F(LearnerTest, AnswersGoToTheKeyOfThePhraseBeforeAcrossTextsAndRereads) {
  Put("Words.Dat", {"H", "РАЗ.^", "ТРИ.^"});
  std::vector<std::string> first = {Cp("Раз."), Cp("Два.")};
  std::vector<std::string> second = {Cp("Три."), Cp("Четыре.")};
  ASSERT_TRUE(
      LearnDialogues(folder,
                     {Dialogue(first.begin(), first.end()), Dialogue(second.begin(), second.end())},
                     {}, &counts, &stopped)
          .ok());
  EXPECT_EQ(Lines("Words.Dat"),
            (std::vector<std::string>{"H", "ДВА.^", "РАЗ.^Два.;", "ЧЕТЫРЕ.^", "ТРИ.^Четыре.;"}));

  Put("Words.Dat", {"H", "ДВА.^"});
  LearnOptions options;
  options.batch_phrases = 1;
  options.after_batch = [&](const LearnCounts& so_far, int64_t) {
    // After "Два." is found, another program puts a key before its key.
    if (so_far.phrases_learned == 1) Put("Words.Dat", {"H", "Х.^", "ДВА.^"});
  };
  ASSERT_TRUE(Learn({"раз", "Два.", "Три."}, options).ok());
  EXPECT_EQ(Lines("Words.Dat"), (std::vector<std::string>{"H", "Х.^", "ТРИ.^", "ДВА.^Три.;"}));

  // A pool line found once is looked for again after another program has
  // rewritten the pool without it.
  Put("W2.Dat", {"Ясно."});
  options.after_batch = [&](const LearnCounts& so_far, int64_t) {
    if (so_far.phrases_learned == 1) Put("W2.Dat", {"Ясно.", "Другое."});
  };
  ASSERT_TRUE(Learn({"раз", "Два.", "Два."}, options).ok());
  EXPECT_EQ(Lines("W2.Dat"), (std::vector<std::string>{"Ясно.", "Другое.", "Два."}));
}

TEST_F(LearnerTest, ATurnOfAnotherCopyBetweenBatchesIsKept) {
  FakeClock clock;
  clock.now = SeedForDieRoll(2);
  KnowledgeFolder other_folder(fs, "root");
  Conversation other(other_folder, clock);
  LearnOptions options;
  options.batch_phrases = 1;
  int batches = 0;
  options.after_batch = [&](const LearnCounts&, int64_t total) {
    EXPECT_EQ(total, 3);
    EXPECT_TRUE(fs.locked.empty()) << "the lock is let go between batches";
    if (++batches != 1) return;
    TurnResult result;
    // The first turn learns nothing (no reply before it) and replies
    // "Ясно."; the second learns after that reply.
    ASSERT_TRUE(other.RunTurn(Cp("здравствуй"), &result).ok());
    ASSERT_TRUE(other.RunTurn(Cp("погода хорошая"), &result).ok());
  };
  ASSERT_TRUE(Learn({"раз", "два", "три", "четыре"}, options).ok());
  EXPECT_EQ(batches, 3);
  EXPECT_EQ(Lines("W2.Dat"),
            (std::vector<std::string>{"Ясно.", "Два.", "Погода хорошая.", "Три.", "Четыре."}));
  EXPECT_EQ(Lines("Words.Dat"),
            (std::vector<std::string>{"Ассоциации: КЛЮЧ^ответ;", "ДВА.^", "ПОГОДА ХОРОШАЯ.^",
                                      "ТРИ.^", "ЧЕТЫРЕ.^"}));
}

// Between batches a file nobody touched costs a stat, not a read; one that
// another program rewrote (its identity changes) is read again and kept.
TEST_F(LearnerTest, ABatchReadsOnlyTheFilesChangedSinceTheLastSave) {
  LearnOptions options;
  options.batch_phrases = 1;
  int batches = 0;
  size_t reads_after_first = 0;
  options.after_batch = [&](const LearnCounts&, int64_t) {
    if (++batches == 1) reads_after_first = fs.reads.size();
    if (batches == 2) {
      EXPECT_EQ(fs.reads.size(), reads_after_first) << "the second batch read a file";
      Put("W2.Dat", {"Ясно.", "Два.", "Три.", "Вставлено."});
    }
  };
  ASSERT_TRUE(Learn({"раз", "два", "три", "четыре"}, options).ok());
  EXPECT_EQ(batches, 3);
  EXPECT_EQ(std::vector<std::string>(fs.reads.begin() + static_cast<long>(reads_after_first),
                                     fs.reads.end()),
            std::vector<std::string>{"root/Base/W2.Dat"});
  EXPECT_EQ(Lines("W2.Dat"),
            (std::vector<std::string>{"Ясно.", "Два.", "Три.", "Вставлено.", "Четыре."}));
}

// Learning takes each phrase as soon as it is made and waits for the next
// when it has caught up: what it learns from phrases still being made on
// another thread, batch after batch, is what it learns from phrases made
// beforehand.
TEST_F(LearnerTest, PhrasesStillBeingMadeAreLearnedAsThoseMadeBefore) {
  std::vector<std::string> first, second;
  for (int i = 0; i < 300; ++i) {
    first.push_back(PhraseFromUtf8(i % 7 == 0 ? "Как дела?" : "фраза " + std::to_string(i % 40)));
    second.push_back(PhraseFromUtf8(i % 5 == 0 ? "Да." : "ответ " + std::to_string(i % 30)));
  }
  const std::vector<std::string> files = {"W1.Dat", "W2.Dat", "Words.Dat"};
  const auto starter = [&] {
    Put("W1.Dat", {"Как дела?"});
    Put("W2.Dat", {"Ясно."});
    Put("Words.Dat", {"H", "ДА.^"});
  };
  starter();
  LearnOptions options;
  options.batch_phrases = 7;
  ASSERT_TRUE(
      LearnDialogues(folder,
                     {Dialogue(first.begin(), first.end()), Dialogue(second.begin(), second.end())},
                     options, &counts, &stopped)
          .ok());
  std::vector<std::vector<std::string>> expected;
  for (const std::string& file : files) expected.push_back(Lines(file));
  const LearnCounts expected_counts = counts;

  starter();
  PhraseList phrases;
  phrases.Reserve(first.size() + second.size());
  std::thread maker([&] {
    for (const std::vector<std::string>* text : {&first, &second}) {
      for (size_t i = 0; i < text->size(); ++i) {
        phrases.Add((*text)[i], i == 0);
        if (i % 3 == 0) phrases.Publish();
      }
    }
    phrases.Finish();
  });
  int64_t totals_seen = 0;
  options.after_batch = [&](const LearnCounts&, int64_t total) { totals_seen = total; };
  const Status s = LearnPhrases(folder, phrases, options, &counts, &stopped);
  maker.join();
  ASSERT_TRUE(s.ok());
  for (size_t f = 0; f < files.size(); ++f) EXPECT_EQ(Lines(files[f]), expected[f]) << files[f];
  EXPECT_EQ(counts.phrases_learned, expected_counts.phrases_learned);
  EXPECT_EQ(counts.answers_added, expected_counts.answers_added);
  EXPECT_EQ(totals_seen, 598);
}

TEST_F(LearnerTest, AStopRequestEndsAfterTheBatchIsSaved) {
  LearnOptions options;
  options.batch_phrases = 2;
  options.stop_requested = [] { return true; };
  ASSERT_TRUE(Learn({"раз", "два", "три", "четыре", "пять"}, options).ok());
  EXPECT_TRUE(stopped);
  EXPECT_EQ(counts.phrases_learned, 2);
  EXPECT_EQ(Lines("Words.Dat"),
            (std::vector<std::string>{"Ассоциации: КЛЮЧ^ответ;", "ДВА.^", "ТРИ.^"}));
  EXPECT_EQ(Lines("W2.Dat"), (std::vector<std::string>{"Ясно.", "Два.", "Три."}));

  // A request that comes with the last batch stops nothing.
  Put("Words.Dat", {"H"});
  ASSERT_TRUE(Learn({"раз", "два"}, options).ok());
  EXPECT_FALSE(stopped);

  // While the phrases are still being made, a batch waits for none it does
  // not learn: the progress total is estimated from the share of the text
  // made, and the stop is seen at once.
  const std::vector<std::string> said = {Cp("раз"), Cp("два"), Cp("три"), Cp("четыре")};
  PhraseList phrases;
  phrases.Reserve(said.size());
  phrases.ExpectBytes(400);
  for (size_t i = 0; i < said.size(); ++i) phrases.Add(said[i], i == 0);
  phrases.Publish(100);  // a quarter of the text; never finished
  options.batch_phrases = 1;
  int64_t total = 0;
  options.after_batch = [&](const LearnCounts&, int64_t estimate) { total = estimate; };
  ASSERT_TRUE(LearnPhrases(folder, phrases, options, &counts, &stopped).ok());
  EXPECT_TRUE(stopped);
  EXPECT_EQ(total, 12);
  phrases.Finish();
  EXPECT_EQ(phrases.LearnableEstimate(), 3u);
}

TEST_F(LearnerTest, AFailureBeforeTheFirstSaveChangesNothing) {
  struct Fault {
    const char* what;
    std::set<std::string>* set;
    std::string path;
    std::string message;
  };
  const Fault faults[] = {
      {"folder busy", &fs.unlockable, "root/Base", "Cannot open file Base\\Words.Dat"},
      {"pool unreadable", &fs.unreadable, "root/Base/W1.Dat", "Cannot open file Base\\W1.Dat"},
      {"first save fails", &fs.unwritable, "root/Base/W2.Dat", "Cannot create file Base\\W2.Dat"},
  };
  for (const Fault& fault : faults) {
    PutDefaultKnowledge(fs);
    const auto before = fs.files;
    fault.set->insert(fault.path);
    const Status s = Learn({"раз", "два", "три"});
    fault.set->erase(fault.path);
    EXPECT_EQ(s.message(), fault.message) << fault.what;
    EXPECT_EQ(fs.files, before) << fault.what;
    EXPECT_EQ(counts.phrases_learned, 0) << fault.what;
  }
}

// A batch whose save would make a file larger than a load takes saves none
// of its files, says which and why, and the next learn on a roomier folder
// learns on the files as they were.
TEST_F(LearnerTest, ASaveThatWouldCrossTheReadLimitSavesNothing) {
  const ReadLimits small{2048, "2 KiB", false, true};
  KnowledgeFolder tight(fs, "root", small);
  const auto before = fs.files;
  std::vector<std::string> phrases;
  for (int i = 0; i < 40; ++i)
    phrases.push_back(PhraseFromUtf8("фраза номер " + std::to_string(i)));
  const Status s =
      LearnDialogues(tight, {Dialogue(phrases.begin(), phrases.end())}, {}, &counts, &stopped);
  EXPECT_EQ(s.MessageWithReason(),
            "Cannot create file Base\\W2.Dat: the file would be larger than 2 KiB");
  EXPECT_EQ(fs.files, before);
  ASSERT_TRUE(Learn({"раз", "два"}).ok());
  EXPECT_EQ(counts.phrases_learned, 1);
}

TEST_F(LearnerTest, BatchesEndOnTheClock) {
  int64_t now = 0;
  LearnOptions options;
  options.batch_ms = 200;
  options.min_learning_ms = 100;
  // Every reading of the clock is 60 ms later. The clock is read when the
  // lock is taken, when the files are read, then after every 256 phrases:
  // with file work guessed at 100 ms, a batch learns until the second reading
  // past its start; it then reads the clock after learning and after saving.
  options.now_ms = [&] { return now += 60; };
  int batches = 0;
  options.after_batch = [&](const LearnCounts&, int64_t) { ++batches; };
  std::vector<std::string> lines;
  for (int i = 0; i < 1025; ++i) lines.push_back("фраза " + std::to_string(i));
  ASSERT_TRUE(Learn(lines, options).ok());
  EXPECT_EQ(batches, 2);
  EXPECT_EQ(counts.phrases_learned, 1024);
  EXPECT_EQ(counts.keys_added, 1024);
}

}  // namespace
}  // namespace sobesednik
