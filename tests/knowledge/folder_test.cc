// Tests of KnowledgeFolder on every system: how the program's names
// ("Base\Words.Dat") reach files whatever their letter case, how plain and
// RTF files load, how saves replace files, how the folder keeps what it read,
// and how its lock waits for another holder. Most cases run on the real file
// system in a fresh temporary folder; the in-memory fake shows which folder
// is locked and which paths are touched. What needs POSIX (FIFOs, modes,
// child processes, a file system that tells letter case apart) is in
// posix_folder_test.cc.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "knowledge/knowledge_folder.h"
#include "knowledge/line_list.h"
#include "platform/file_system.h"
#include "platform/steady_clock.h"
#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/fake_knowledge.h"
#include "tests/fakes/temp_folder.h"
#include "tests/knowledge/resolve_cases.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }

// ---------------------------------------------------------------------------
// Resolving names without regard to letter case.

TEST(KnowledgeFolderResolve, MatchesNamesWithoutRegardToCaseOnTheFake) {
  for (const ResolveCase& c : kResolveCases) {
    FakeFileSystem fake;
    for (const std::string& file : c.on_disk) fake.files["root/" + file] = "x";
    KnowledgeFolder folder(fake, "root");
    EXPECT_EQ(folder.Resolve(c.asked), std::string("root/") + c.reached) << c.what;
  }
}

TEST(KnowledgeFolderResolve, LoadAndSaveReachTheFileSpelledOtherwise) {
  TempFolder temp;
  temp.Write("base/words.DAT", Cp("Ассоциации\r\nКЛЮЧ^ответ;\r\n"));
  KnowledgeFolder folder(DefaultFileSystem(), temp.path());

  LineList list;
  ASSERT_TRUE(folder.Load("Base\\Words.Dat", &list).ok());
  EXPECT_EQ(list.CopyLines(), (std::vector<std::string>{Cp("Ассоциации"), Cp("КЛЮЧ^ответ;")}));

  // The save replaces that file; it does not make a second one beside it.
  list.Append(Cp("НОВЫЙ.^"));
  ASSERT_TRUE(folder.Save("Base\\Words.dat", list).ok());
  EXPECT_EQ(temp.Names("."), std::vector<std::string>{"base"});
  EXPECT_EQ(temp.Names("base"), std::vector<std::string>{"words.DAT"});
  LineList again;
  ASSERT_TRUE(folder.Load("BASE\\WORDS.DAT", &again).ok());
  EXPECT_EQ(again.CopyLines(), list.CopyLines());
}

TEST(KnowledgeFolderResolve, EmptyRootIsTheWorkingFolder) {
  FakeFileSystem fake;
  fake.files["./Base/Words.Dat"] = "x";
  EXPECT_EQ(KnowledgeFolder(fake, "").Resolve("Base\\words.dat"), "./Base/Words.Dat");
}

// ---------------------------------------------------------------------------
// Loading plain text and RTF.

TEST(KnowledgeFolderLoad, PlainCp1251GivesTheSameEntriesForEveryLineEnd) {
  const std::vector<std::string> expected = {Cp("Первая строка"), Cp("Вторая, ёжик"), "",
                                             Cp("Четвёртая ЪЫЬ")};
  struct Case {
    const char* what;
    const char* line_end;
    bool final_break;
  } cases[] = {
      {"CR LF", "\r\n", true},
      {"LF", "\n", true},
      {"CR", "\r", true},
      {"CR LF, no final break", "\r\n", false},
      {"LF, no final break", "\n", false},
      {"CR, no final break", "\r", false},
  };
  for (const Case& c : cases) {
    std::string bytes;
    for (size_t i = 0; i < expected.size(); ++i) {
      bytes += expected[i];
      if (i + 1 < expected.size() || c.final_break) bytes += c.line_end;
    }
    FakeFileSystem fake;
    fake.files["root/Base/W2.Dat"] = bytes;
    LineList list;
    ASSERT_TRUE(KnowledgeFolder(fake, "root").Load("Base\\W2.Dat", &list).ok()) << c.what;
    EXPECT_EQ(list.CopyLines(), expected) << c.what;
  }
}

TEST(KnowledgeFolderLoad, TextFilesInEveryFormGiveCp1251Entries) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> entries;  // CP1251
  } cases[] = {
      {"UTF-8", "Привет\r\nЁлка №5\r\n", {Cp("Привет"), Cp("Ёлка №5")}},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBFПривет\nмир\n", {Cp("Привет"), Cp("мир")}},
      {"UTF-8 with characters CP1251 lacks", "Смайлик 😀 и 中\n", {Cp("Смайлик ? и ?")}},
      {"CP1251 that is not UTF-8", Cp("Привет\r\nмир\r\n"), {Cp("Привет"), Cp("мир")}},
      {"ASCII", "hello\r\nworld\r\n", {"hello", "world"}},
      {"RTF", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\par\r\nB\\par\r\n}", {Cp("При"), "B"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    FakeFileSystem fake;
    fake.files["root/Base/W1.Dat"] = c.bytes;
    LineList list;
    ASSERT_TRUE(KnowledgeFolder(fake, "root").Load("Base\\W1.Dat", &list).ok()) << c.what;
    EXPECT_EQ(list.CopyLines(), c.entries) << c.what;
  }
}

TEST(KnowledgeFolderLoad, MissingFileFailsInTheProgramsWordsAndKeepsTheList) {
  TempFolder temp;
  temp.Write("Base/W1.Dat", "x\r\n");
  temp.Write("Base/Sub/inner", "x");
  KnowledgeFolder folder(DefaultFileSystem(), temp.path());
  const std::vector<std::string> before = {"kept", "lines"};
  for (const char* name :
       {"Base\\Missing.Dat", "base\\missing.DAT", "Base\\Sub", "Nowhere\\W1.Dat"}) {
    LineList list(before);
    const Status s = folder.Load(name, &list);
    EXPECT_EQ(s.code(), Status::Code::kCannotOpen) << name;
    EXPECT_EQ(s.message(), std::string("Cannot open file ") + name);
    EXPECT_EQ(list.CopyLines(), before) << name;
  }
}

// ---------------------------------------------------------------------------
// Saving.

// Entries that RTF must escape, or that a careless writer loses.
std::vector<std::string> AwkwardEntries() {
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
  std::string hundred_thousand;
  for (int i = 0; i < 100000; ++i)
    hundred_thousand += static_cast<char>(i % 3 == 0 ? 0xDF : 'a' + i % 26);
  return {
      "",
      Cp("Обычная строка."),
      "back\\slash \\par {braces} }{ \\'e0",
      high,
      "",
      "",
      hundred_thousand,
      "tab\there\ttab 1",
      std::string("nul\0inside", 10) + "\x01\x1F",
      Cp("КЛЮЧ.^Ответ;другой;"),
      "",
  };
}

TEST(KnowledgeFolderSave, WritesRtfThatReadsBackAsTheSameEntries) {
  TempFolder temp;
  temp.Write("Base/W2.Dat", Cp("старое\r\n"));
  KnowledgeFolder folder(DefaultFileSystem(), temp.path());
  const LineList saved(AwkwardEntries());
  ASSERT_TRUE(folder.Save("Base\\W2.Dat", saved).ok());

  const std::string bytes = temp.Read("Base/W2.Dat");
  EXPECT_EQ(bytes.rfind("{\\rtf1", 0), 0u) << bytes.substr(0, 40);
  // Nothing but 7-bit text goes to the document.
  for (const char c : bytes) ASSERT_LT(static_cast<unsigned char>(c), 0x80);

  LineList loaded({"junk"});
  ASSERT_TRUE(folder.Load("Base\\W2.Dat", &loaded).ok());
  ASSERT_EQ(loaded.Count(), saved.Count());
  for (int i = 0; i < saved.Count(); ++i)
    EXPECT_EQ(loaded.Entry(i), saved.Entry(i)) << "entry " << i;
  EXPECT_EQ(temp.Names("Base"), std::vector<std::string>{"W2.Dat"});
}

TEST(KnowledgeFolderSave, EmptyListsAndSingleEmptyEntriesSurvive) {
  TempFolder temp;
  temp.Write("Base/W1.Dat", "x");
  KnowledgeFolder folder(DefaultFileSystem(), temp.path());
  for (const std::vector<std::string>& entries :
       {std::vector<std::string>{}, std::vector<std::string>{""},
        std::vector<std::string>{"", ""}}) {
    ASSERT_TRUE(folder.Save("Base\\W1.Dat", LineList(entries)).ok());
    LineList loaded({"junk"});
    ASSERT_TRUE(folder.Load("Base\\W1.Dat", &loaded).ok());
    EXPECT_EQ(loaded.CopyLines(), entries) << entries.size() << " entries";
  }
}

TEST(KnowledgeFolderSave, CreatesAFileThatDidNotExist) {
  TempFolder temp;
  temp.Write("base/W1.Dat", "x");
  KnowledgeFolder folder(DefaultFileSystem(), temp.path());
  ASSERT_TRUE(folder.Save("Base\\Log.Dornel", LineList({Cp("строка")})).ok());
  EXPECT_EQ(temp.Names("base"), (std::vector<std::string>{"Log.Dornel", "W1.Dat"}));
}

// The folder saves no file larger than it reads: a save that would cross
// the limit fails with its reason and the old file stays; one at the limit
// is saved and reads back.
TEST(KnowledgeFolderSave, NeverWritesAFileItWouldRefuseToRead) {
  FakeFileSystem fake;
  const ReadLimits small{1024, "1 KiB", false, true};
  KnowledgeFolder folder(fake, "root", small);
  fake.files["root/Base/W2.Dat"] = Cp("Старое.\r\n");
  const std::string old_bytes = fake.files["root/Base/W2.Dat"];
  // A CP1251 letter takes four bytes in RTF: 250 letters are under 1 KiB as
  // text and over it as RTF.
  std::string russian;
  for (int i = 0; i < 250; ++i) russian += Cp("я");
  const Status s = folder.Save("Base\\W2.Dat", LineList({russian}));
  EXPECT_EQ(s.MessageWithReason(),
            "Cannot create file Base\\W2.Dat: the file would be larger than 1 KiB");
  EXPECT_EQ(fake.files["root/Base/W2.Dat"], old_bytes);

  std::string fitting;
  for (int i = 0; i < 150; ++i) fitting += Cp("я");
  ASSERT_TRUE(folder.Save("Base\\W2.Dat", LineList({fitting})).ok());
  EXPECT_LE(fake.files["root/Base/W2.Dat"].size(), 1024u);
  LineList read;
  ASSERT_TRUE(KnowledgeFolder(fake, "root", small).Load("Base\\W2.Dat", &read).ok());
  EXPECT_EQ(read.CopyLines(), std::vector<std::string>{fitting});
}

// ---------------------------------------------------------------------------
// Keeping loaded files: a file is read again only when it changed, and every
// load still gives the file as it is at that moment.

TEST(KnowledgeFolderKeeping, ReadsAFileAgainOnlyWhenItChanged) {
  FakeFileSystem fake;
  const std::string path = "root/Base/W2.Dat";
  fake.files[path] = "one\r\n";
  KnowledgeFolder folder(fake, "root");
  LineList held;  // a list some caller keeps and changes
  struct Step {
    const char* what;
    std::function<void()> before;
    std::vector<std::string> lines;  // empty: the load fails
    size_t reads;
  };
  const std::vector<Step> steps = {
      {"the first load reads", [] {}, {"one"}, 1},
      {"nothing changed: no read", [] {}, {"one"}, 0},
      {"changed behind the folder's back, same size",
       [&] { fake.files[path] = "two\r\n"; },
       {"two"},
       1},
      {"saved by another writer with the very same bytes",
       [&] { ASSERT_TRUE(fake.ReplaceFileBytes(path, "two\r\n").ok()); },
       {"two"},
       1},
      {"saved by this folder: its lines are kept, nothing read",
       [&] { ASSERT_TRUE(folder.Save("Base\\W2.Dat", LineList({"three"})).ok()); },
       {"three"},
       0},
      {"a loaded list changed by its holder leaves the kept lines alone",
       [&] {
         ASSERT_TRUE(folder.Load("Base\\W2.Dat", &held).ok());
         held.Append("junk");
         held.Remove(0);
         held.Append("changed");
       },
       {"three"},
       0},
      {"dropped from the cache: read again",
       [&] { folder.DropFromCache("base\\w2.dat"); },
       {"three"},
       1},
      {"unreadable now: the load fails", [&] { fake.unreadable.insert(path); }, {}, 1},
      {"readable again", [&] { fake.unreadable.clear(); }, {"three"}, 1},
      {"removed: the load fails", [&] { fake.files.erase(path); }, {}, 1},
      {"back, as before its removal", [&] { fake.files[path] = "three\r\n"; }, {"three"}, 1},
      {"caching switched off: read", [&] { folder.SetCaching(false); }, {"three"}, 1},
      {"keeping switched off: read every time", [] {}, {"three"}, 1},
      {"and on again: read once", [&] { folder.SetCaching(true); }, {"three"}, 1},
      {"then kept", [] {}, {"three"}, 0},
  };
  for (const Step& step : steps) {
    step.before();
    fake.reads.clear();
    LineList list({"previous"});
    const Status s = folder.Load("Base\\W2.Dat", &list);
    EXPECT_EQ(fake.reads.size(), step.reads) << step.what;
    if (step.lines.empty()) {
      EXPECT_EQ(s.message(), "Cannot open file Base\\W2.Dat") << step.what;
      EXPECT_EQ(list.CopyLines(), std::vector<std::string>{"previous"}) << step.what;
    } else {
      EXPECT_TRUE(s.ok()) << step.what;
      EXPECT_EQ(list.CopyLines(), step.lines) << step.what;
    }
  }
  EXPECT_EQ(held.CopyLines(), (std::vector<std::string>{"junk", "changed"}));
}

// An editor that rewrites a file in place keeps its inode; with the same size
// only the modification time tells the new content from the old.
TEST(KnowledgeFolderKeeping, SeesAnEditInPlaceThatKeepsTheSize) {
  TempFolder temp;
  temp.Write("Base/W2.Dat", "first\r\n");
  KnowledgeFolder folder(DefaultFileSystem(), temp.path());
  LineList list;
  ASSERT_TRUE(folder.Load("Base\\W2.Dat", &list).ok());
  ASSERT_EQ(list.CopyLines(), std::vector<std::string>{"first"});

  FileStat before, after;
  ASSERT_TRUE(DefaultFileSystem().Stat(temp / "Base/W2.Dat", &before).ok());
  temp.Write("Base/W2.Dat", "other\r\n");
  // The file system's clock may not have moved since the first write; an
  // editor saving later leaves a later time.
  fs::last_write_time(temp / "Base/W2.Dat",
                      fs::last_write_time(temp / "Base/W2.Dat") + std::chrono::seconds(1));
  ASSERT_TRUE(DefaultFileSystem().Stat(temp / "Base/W2.Dat", &after).ok());
  ASSERT_TRUE(after.identity.SameFileAs(before.identity));
  ASSERT_EQ(after.size(), before.size());
  ASSERT_NE(after.identity.modified_ns, before.identity.modified_ns);

  ASSERT_TRUE(folder.Load("Base\\W2.Dat", &list).ok());
  EXPECT_EQ(list.CopyLines(), std::vector<std::string>{"other"});
}

// Two folders over one directory stand for two copies of the program: what
// one saves, the other loads next, also when the file keeps its size.
TEST(KnowledgeFolderKeeping, ASaveByAnotherCopyShowsAtTheNextLoad) {
  TempFolder temp;
  temp.Write("Base/Words.Dat", Cp("h\r\nА.^1;\r\n"));
  KnowledgeFolder first(DefaultFileSystem(), temp.path());
  KnowledgeFolder second(DefaultFileSystem(), temp.path());
  LineList mine, theirs;
  ASSERT_TRUE(first.Load("Base\\Words.Dat", &mine).ok());
  for (const char* answer : {"2", "3", "4"}) {
    ASSERT_TRUE(second.Load("Base\\Words.Dat", &theirs).ok());
    theirs.Remove(1);
    theirs.Append(Cp("А.^") + answer + ";");
    ASSERT_TRUE(second.Save("Base\\Words.Dat", theirs).ok());
    ASSERT_TRUE(first.Load("Base\\Words.Dat", &mine).ok());
    EXPECT_EQ(mine.CopyLines(), (std::vector<std::string>{"h", Cp("А.^") + answer + ";"}))
        << answer;
  }
}

// ---------------------------------------------------------------------------
// The folder's lock.

TEST(KnowledgeFolderLock, LocksTheResolvedFolderOnceForAllItsFiles) {
  FakeFileSystem fake;
  fake.files["root/base/Words.Dat"] = "x";
  KnowledgeFolder folder(fake, "root");

  std::unique_ptr<KnowledgeFolder::Lock> held;
  ASSERT_TRUE(folder.LockFor("Base\\Words.Dat", &held).ok());
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(fake.locked, std::set<std::string>{"root/base"});

  // Another file of the same folder needs the same lock.
  std::unique_ptr<KnowledgeFolder::Lock> second;
  const Status s = folder.LockFor("Base\\Log.Dornel", &second);
  EXPECT_EQ(s.message(), "Cannot open file Base\\Log.Dornel");
  EXPECT_EQ(s.reason(), "the knowledge folder is busy");
  EXPECT_EQ(second, nullptr);

  held.reset();
  EXPECT_TRUE(fake.locked.empty());
  EXPECT_TRUE(folder.LockFor("Base\\W1.Dat", &second).ok());
}

TEST(KnowledgeFolderLock, MissingFolderFailsAtOnce) {
  for (const bool real : {false, true}) {
    TempFolder temp;
    temp.Write("Other/W1.Dat", "x");
    FakeFileSystem fake;
    fake.files["root/Other/W1.Dat"] = "x";
    KnowledgeFolder folder(real ? DefaultFileSystem() : static_cast<FileSystem&>(fake),
                           real ? temp.path() : "root");
    std::unique_ptr<KnowledgeFolder::Lock> lock;
    const auto start = steady_clock::now();
    const Status s = folder.LockFor("Base\\Words.Dat", &lock);
    EXPECT_EQ(s.code(), Status::Code::kCannotOpen) << real;
    EXPECT_EQ(s.message(), "Cannot open file Base\\Words.Dat") << real;
    EXPECT_NE(s.reason(), "the knowledge folder is busy") << real;
    EXPECT_EQ(lock, nullptr);
    // A folder that is not there is not worth the wait for another copy.
    EXPECT_LT(steady_clock::now() - start, milliseconds(1000)) << real;
  }
}

// A steady clock that moves only by the waits of the code under test; once
// `release_at` is reached it lets go of `*held`, as another copy ending its
// learning step would.
class ReleasingClock final : public SteadyClock {
 public:
  ReleasingClock(std::unique_ptr<KnowledgeFolder::Lock>* held, std::optional<milliseconds> at)
      : held_(held), release_at_(at) {}
  milliseconds SteadyNow() override { return now_; }
  void SleepFor(milliseconds duration) override {
    now_ += duration;
    if (release_at_ && now_ - start_ >= *release_at_) held_->reset();
  }
  milliseconds waited() const { return now_ - start_; }

 private:
  std::unique_ptr<KnowledgeFolder::Lock>* held_;
  std::optional<milliseconds> release_at_;
  const milliseconds start_{987654};
  milliseconds now_ = start_;
};

// Another holder keeps the folder: LockFor takes the lock as soon as it lets
// go within five seconds of waiting, and gives up after five seconds, not
// before. The wait runs on the clock, so no real time passes.
TEST(KnowledgeFolderLock, WaitsFiveSecondsForAnotherHolder) {
  struct Case {
    const char* what;
    std::optional<milliseconds> release_at;  // nullopt: held throughout
    bool locked;
  } cases[] = {
      {"let go at once", milliseconds(2), true},
      {"let go just before the wait runs out", milliseconds(4990), true},
      {"held throughout", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    temp.Write("Base/Words.Dat", "x");
    std::unique_ptr<KnowledgeFolder::Lock> held;
    ASSERT_TRUE(
        KnowledgeFolder(DefaultFileSystem(), temp.path()).LockFor("Base\\W1.Dat", &held).ok());

    ReleasingClock clock(&held, c.release_at);
    const std::unique_ptr<FileSystem> posix = NewSystemFileSystem(clock);
    KnowledgeFolder folder(*posix, temp.path());
    std::unique_ptr<KnowledgeFolder::Lock> lock;
    const auto start = steady_clock::now();
    const Status s = folder.LockFor("Base\\Words.Dat", &lock);
    EXPECT_LT(steady_clock::now() - start, milliseconds(2000));
    if (c.locked) {
      EXPECT_TRUE(s.ok()) << s.message();
      EXPECT_NE(lock, nullptr);
      EXPECT_LT(clock.waited(), KnowledgeFolder::kLockWait);
    } else {
      EXPECT_EQ(s.message(), "Cannot open file Base\\Words.Dat");
      EXPECT_EQ(lock, nullptr);
      EXPECT_GE(clock.waited(), milliseconds(5000));
      EXPECT_LT(clock.waited(), milliseconds(5100));
    }
  }
}

// ---------------------------------------------------------------------------
// Leftovers of killed saves, and paths that lead into the folder.

TEST(KnowledgeFolderTemporaries, OnlyTheTemporariesOfSavesAreRemoved) {
  TempFolder temp;
  const std::vector<std::string> kept = {"Log.Dornel", "W2.Dat", "W2.Dat.tmp", "notes.tmp.1",
                                         "x.tmp.ABCDEFGHIJKL"};
  for (const std::string& name : kept) temp.Write("base/" + name, "kept");
  for (const char* name : {"W2.Dat.tmp.k3j9x0a1b2c3", "Log.Dornel.tmp.812.0"}) {
    temp.Write("base/" + std::string(name), std::string(1000, 'x'));
  }
  temp.Write("Txt.Dat.tmp.k3j9x0a1b2c3", "beside the folder, not in it");
  KnowledgeFolder folder(DefaultFileSystem(), temp.path());
  ASSERT_TRUE(folder.RemoveLeftoverTemporaries().ok());
  std::vector<std::string> names = temp.Names("base");
  std::erase(names, ".sobesednik-lock");  // the lock's own file, on Windows
  EXPECT_EQ(names, kept);
  EXPECT_EQ(temp.Names(), (std::vector<std::string>{"Txt.Dat.tmp.k3j9x0a1b2c3", "base"}));
}

// A save may be running in the copy that holds the lock: while it is held,
// nothing is removed.
// Every wait for the folder's lock that runs out says why, the start's
// removal of leftovers included.
TEST(KnowledgeFolderLock, EveryTimeOutSaysTheFolderIsBusy) {
  FakeFileSystem fake;
  PutDefaultKnowledge(fake);
  KnowledgeFolder folder(fake, "root");
  std::unique_ptr<FileLock> other;
  ASSERT_TRUE(fake.LockFolder("root/Base", std::chrono::milliseconds(0), &other).ok());
  std::unique_ptr<KnowledgeFolder::Lock> lock;
  const Status failures[] = {folder.LockFor("Base\\W1.Dat", &lock),
                             folder.RemoveLeftoverTemporaries()};
  for (const Status& s : failures) {
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.reason(), "the knowledge folder is busy") << s.message();
  }
}

TEST(KnowledgeFolderTemporaries, NothingIsRemovedWithoutTheLock) {
  FakeFileSystem fake;
  fake.files["root/Base/W1.Dat.tmp.k3j9x0a1b2c3"] = "a live save";
  fake.files["root/Base/W1.Dat"] = "x";
  fake.locked.insert("root/Base");
  KnowledgeFolder folder(fake, "root");
  EXPECT_FALSE(folder.RemoveLeftoverTemporaries().ok());
  EXPECT_EQ(fake.files.size(), 2u);
  fake.locked.clear();
  EXPECT_TRUE(folder.RemoveLeftoverTemporaries().ok());
  EXPECT_EQ(fake.files.count("root/Base/W1.Dat.tmp.k3j9x0a1b2c3"), 0u);
  EXPECT_TRUE(fake.locked.empty());
}

}  // namespace
}  // namespace sobesednik
