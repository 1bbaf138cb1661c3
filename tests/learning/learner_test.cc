// The learner's batches: answers going round the lines of one key, another
// copy's turn between two batches, stopping after a batch, and failures that
// change nothing.
#include "learning/learner.h"

#include <gtest/gtest.h>

#include "engine/conversation.h"
#include "learning/dialogue_text.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_knowledge_folder.h"

namespace sobesednik {
namespace {

class LearnerTest : public ::testing::Test, public FakeKnowledgeFolder {
 protected:
  Status Learn(const std::vector<std::string>& utf8_lines, LearnOptions options = {}) {
    std::vector<std::string> phrases;
    for (const std::string& line : utf8_lines) phrases.push_back(TypedPhraseFromUtf8(line));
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
}

TEST_F(LearnerTest, AFailureBeforeTheFirstSaveChangesNothing) {
  struct Fault {
    const char* what;
    std::set<std::string>* set;
    std::string path;
    std::string message;
  };
  const Fault faults[] = {
      {"folder busy", &fs.unlockable, "root/Base",
       "Cannot open file Base\\Words.Dat: no such file or directory"},
      {"pool unreadable", &fs.unreadable, "root/Base/W1.Dat",
       "Cannot open file Base\\W1.Dat: no such file"},
      {"first save fails", &fs.unwritable, "root/Base/W2.Dat",
       "Cannot create file Base\\W2.Dat: permission denied"},
  };
  for (const Fault& fault : faults) {
    PutDefaultKnowledge();
    const auto before = fs.files;
    fault.set->insert(fault.path);
    const Status s = Learn({"раз", "два", "три"});
    fault.set->erase(fault.path);
    EXPECT_EQ(s.MessageWithReason(), fault.message) << fault.what;
    EXPECT_EQ(fs.files, before) << fault.what;
    EXPECT_EQ(counts.phrases_learned, 0) << fault.what;
  }
}

// A batch whose save would make a file larger than a load takes saves none
// of its files, says which and why, and the next learn on a folder of larger limits
// learns on the files as they were.
TEST_F(LearnerTest, ASaveThatWouldCrossTheReadLimitSavesNothing) {
  const ReadLimits small{2048, "2 KiB", false, true};
  KnowledgeFolder tight(fs, "root", small);
  const auto before = fs.files;
  std::vector<std::string> phrases;
  for (int i = 0; i < 40; ++i)
    phrases.push_back(TypedPhraseFromUtf8("фраза номер " + std::to_string(i)));
  const Status s =
      LearnDialogues(tight, {Dialogue(phrases.begin(), phrases.end())}, {}, &counts, &stopped);
  EXPECT_EQ(s.MessageWithReason(),
            "Cannot create file Base\\W2.Dat: the file would be larger than 2 KiB");
  EXPECT_EQ(fs.files, before);
  ASSERT_TRUE(Learn({"раз", "два"}).ok());
  EXPECT_EQ(counts.phrases_learned, 1);
}

// A long text on a slow clock: the batches end on time, so another copy of
// the program waiting for the lock is never kept long, and the knowledge
// they leave is what one batch leaves. The progress total is every phrase to
// learn from the first batch on.
TEST_F(LearnerTest, BatchesEndOnTheClockAndLearnWhatOneBatchLearns) {
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) {
    lines.push_back(i % 5 == 0 ? "Да." : "фраза " + std::to_string(i % 700));
  }
  const std::vector<std::string> files = {"W1.Dat", "W2.Dat", "Words.Dat"};
  ASSERT_TRUE(Learn(lines).ok());
  std::vector<std::vector<std::string>> one_batch;
  for (const std::string& file : files) one_batch.push_back(Lines(file));
  const LearnCounts one_batch_counts = counts;

  PutDefaultKnowledge();
  int64_t now = 0;
  LearnOptions options;
  options.batch_ms = 200;
  options.now_ms = [&] { return now += 60; };  // every reading of the clock 60 ms later
  std::vector<int64_t> totals;
  options.after_batch = [&](const LearnCounts&, int64_t total) { totals.push_back(total); };
  ASSERT_TRUE(Learn(lines, options).ok());
  EXPECT_GT(totals.size(), 2u);
  EXPECT_EQ(totals.front(), 2999);
  for (size_t f = 0; f < files.size(); ++f) EXPECT_EQ(Lines(files[f]), one_batch[f]) << files[f];
  EXPECT_EQ(counts.phrases_learned, 2999);
  EXPECT_EQ(counts.keys_added, one_batch_counts.keys_added);
  EXPECT_EQ(counts.answers_added, one_batch_counts.answers_added);
}

// One learner, list after list, each list in a book of its own (standard
// input, block by block): what was found of a phrase numbered so in one
// book says nothing of the phrase numbered so in the next, even when the
// next list lies where the last one lay.
TEST_F(LearnerTest, ListsAfterListsAreLearnedEachByItsOwnBook) {
  BatchLearner learner(folder, {});
  const std::vector<std::vector<std::string>> lists = {
      {"раз", "Два."}, {"Два.", "три"}, {"три", "Четыре."}};
  for (const std::vector<std::string>& lines : lists) {
    PhraseList list;
    std::vector<std::string> phrases;
    for (const std::string& line : lines) phrases.push_back(TypedPhraseFromUtf8(line));
    list.Reserve(phrases.size());
    for (size_t i = 0; i < phrases.size(); ++i) list.Add(phrases[i], i == 0);
    list.LookUpAdded();
    ASSERT_TRUE(learner.Learn(list, &stopped).ok());
  }
  EXPECT_EQ(Lines("W2.Dat"), (std::vector<std::string>{"Ясно.", "Два.", "Три.", "Четыре."}));
  EXPECT_EQ(Lines("Words.Dat"), (std::vector<std::string>{"Ассоциации: КЛЮЧ^ответ;", "ТРИ.^",
                                                          "ДВА.^Три.;", "ЧЕТЫРЕ.^"}));
  EXPECT_EQ(learner.counts().phrases_learned, 3);
  EXPECT_EQ(learner.counts().keys_added, 3);
  EXPECT_EQ(learner.counts().answers_added, 1);
}

// A file system whose reads and saves take time on the test's clock, and
// which notes when the folder's lock is taken and let go and when each save
// begins.
class TimedFileSystem final : public FileSystemWrapper {
 public:
  static constexpr int64_t kReadMs = 2000, kSaveMs = 3000;
  TimedFileSystem(FileSystem& inner, int64_t& now) : FileSystemWrapper(inner), now_(now) {}

  struct Held {
    int64_t taken = 0, let_go = -1;
  };
  std::vector<Held> locks;
  std::vector<int64_t> saves;

  Status ReadFile(const std::string& path, const ReadLimits& limits, FileBytes* contents) override {
    now_ += kReadMs;
    return inner().ReadFile(path, limits, contents);
  }
  Status OpenToRead(const std::string& path, const ReadLimits& limits,
                    std::unique_ptr<FileReader>* reader) override {
    now_ += kReadMs;
    return inner().OpenToRead(path, limits, reader);
  }
  Status ReplaceFiles(std::span<const FileToSave> files, size_t* saved) override {
    saves.push_back(now_);
    now_ += kSaveMs;
    return inner().ReplaceFiles(files, saved);
  }
  Status LockFolder(const std::string& path, std::chrono::milliseconds timeout,
                    std::unique_ptr<FileLock>* lock) override {
    std::unique_ptr<FileLock> held;
    if (Status s = inner().LockFolder(path, timeout, &held); !s.ok()) return s;
    locks.push_back({now_, -1});
    *lock = std::make_unique<Noted>(std::move(held), this, locks.size() - 1);
    return Status::Ok();
  }

 private:
  class Noted final : public FileLock {
   public:
    Noted(std::unique_ptr<FileLock> held, TimedFileSystem* fs, size_t i)
        : held_(std::move(held)), fs_(fs), i_(i) {}
    ~Noted() override { fs_->locks[i_].let_go = fs_->now_; }

   private:
    std::unique_ptr<FileLock> held_;
    TimedFileSystem* fs_;
    size_t i_;
  };
  int64_t& now_;
};

// On a large folder, where reading takes 2 s and a save 3 s: the files are
// read before the first lock, and every batch learns about 0.7 s under the
// lock (the clock is read every 256 phrases, 50 ms apart here) and holds it
// for that and its save, nothing more, however long the saves take.
TEST_F(LearnerTest, ABatchLearnsAboutBatchMsAndHoldsTheLockForThatAndItsSave) {
  std::vector<std::string> lines;
  for (int i = 0; i < 12000; ++i) lines.push_back("фраза номер " + std::to_string(i));
  std::vector<std::string> phrases;
  for (const std::string& line : lines) phrases.push_back(TypedPhraseFromUtf8(line));
  int64_t now = 0;
  TimedFileSystem timed(fs, now);
  KnowledgeFolder timed_folder(timed, "root");
  LearnOptions options;  // batch_ms 700
  options.now_ms = [&] { return now += 50; };
  ASSERT_TRUE(LearnDialogues(timed_folder, {Dialogue(phrases.begin(), phrases.end())}, options,
                             &counts, &stopped)
                  .ok());
  EXPECT_EQ(counts.phrases_learned, 11999);
  ASSERT_GE(timed.locks.size(), 3u);
  ASSERT_EQ(timed.saves.size(), timed.locks.size());
  EXPECT_EQ(timed.locks.front().taken, 3 * TimedFileSystem::kReadMs);
  for (size_t i = 0; i < timed.locks.size(); ++i) {
    SCOPED_TRACE(i);
    const int64_t learning = timed.saves[i] - timed.locks[i].taken;
    if (i + 1 < timed.locks.size()) {
      EXPECT_GE(learning, options.batch_ms);
      EXPECT_LE(learning, options.batch_ms + 100);
    }
    EXPECT_EQ(timed.locks[i].let_go - timed.locks[i].taken, learning + TimedFileSystem::kSaveMs);
  }
}

}  // namespace
}  // namespace sobesednik
