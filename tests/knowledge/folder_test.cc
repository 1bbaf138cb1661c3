// Tests of KnowledgeFolder: how the program's names ("Base\Words.Dat") reach
// files whatever their letter case, how plain and RTF files load, how saves
// replace files and fail without damage, and how the folder's lock keeps two
// copies of the program from interleaving their learning steps. Most cases run
// on the real file system in a fresh temporary folder; the in-memory fake
// shows which folder is locked and which paths are touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "knowledge/knowledge_folder.h"
#include "knowledge/line_list.h"
#include "platform/file_system.h"
#include "platform/steady_clock.h"
#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/fake_knowledge.h"
#include "tests/fakes/temp_folder.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }

// ---------------------------------------------------------------------------
// Resolving names without regard to letter case.

struct ResolveCase {
  const char* what;
  std::vector<std::string> on_disk;  // files relative to the root
  const char* asked;                 // the program's name
  const char* reached;               // the path reached, relative to the root
};

const ResolveCase kResolveCases[] = {
    {"exact spelling", {"Base/Words.Dat"}, "Base\\Words.Dat", "Base/Words.Dat"},
    {"extension in other case", {"Base/Words.Dat"}, "Base\\Words.dat", "Base/Words.Dat"},
    {"every part in other case", {"base/words.DAT"}, "Base\\Words.Dat", "base/words.DAT"},
    {"forward slash", {"BASE/W1.DAT"}, "Base/W1.Dat", "BASE/W1.DAT"},
    {"exact spelling wins",
     {"Base/Words.Dat", "Base/words.dat", "Base/WORDS.DAT"},
     "Base\\words.dat",
     "Base/words.dat"},
    {"exact folder spelling wins", {"Base/X.Dat", "base/X.Dat"}, "base\\x.dat", "base/X.Dat"},
    // With no exact spelling the choice is the first name in byte order, so it
    // cannot change with the order in which the folder lists its entries.
    {"several other spellings",
     {"Base/words.dat", "Base/WORDS.DAT", "Base/Words.DAT"},
     "Base\\Words.Dat",
     "Base/WORDS.DAT"},
    {"missing file keeps the program's spelling",
     {"base/W1.Dat"},
     "Base\\Log.Dornel",
     "base/Log.Dornel"},
    {"missing folder keeps the program's spelling",
     {"Other/W1.Dat"},
     "Base\\W1.Dat",
     "Base/W1.Dat"},
    {"Cyrillic letters are compared as they are",
     {"Base/Файл.Dat"},
     "Base\\Файл.dat",
     "Base/Файл.Dat"},
};

TEST(KnowledgeFolderResolve, MatchesNamesWithoutRegardToCaseOnTheFake) {
  for (const ResolveCase& c : kResolveCases) {
    FakeFileSystem fake;
    for (const std::string& file : c.on_disk) fake.files["root/" + file] = "x";
    KnowledgeFolder folder(fake, "root");
    EXPECT_EQ(folder.Resolve(c.asked), std::string("root/") + c.reached) << c.what;
  }
}

TEST(KnowledgeFolderResolve, MatchesNamesWithoutRegardToCaseOnDisk) {
  for (const ResolveCase& c : kResolveCases) {
    TempFolder temp;
    for (const std::string& file : c.on_disk) temp.Write(file, "x");
    KnowledgeFolder folder(DefaultFileSystem(), temp.path());
    EXPECT_EQ(folder.Resolve(c.asked), temp.path() + "/" + c.reached) << c.what;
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

// A FIFO, a device or a file too large to be knowledge in a file's place
// fails at once with the file's message and the reason; nothing waits for a
// writer or reads half a gigabyte.
TEST(KnowledgeFolderLoad, WhatIsNoRegularFileFailsAtOnceWithItsReason) {
  TempFolder temp;
  temp.Write("Base/W1.Dat", "x\r\n");
  ASSERT_EQ(::mkfifo((temp / "Base/X.Dat").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", temp / "Base/Pause.Dat");
  temp.Write("Base/Log.Dornel", "");
  fs::resize_file(temp / "Base/Log.Dornel", (512u << 20) + 1);  // sparse
  KnowledgeFolder folder(DefaultFileSystem(), temp.path());
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {
      {"Base\\X.Dat", "not a regular file"},
      {"Base\\Pause.Dat", "not a regular file"},
      {"Base\\Log.Dornel", "larger than 512 MiB"},
  };
  ::alarm(20);  // a read that waits ends the test instead of hanging it
  for (const Case& c : cases) {
    LineList list({"kept"});
    const Status s = folder.Load(c.name, &list);
    EXPECT_EQ(s.message(), std::string("Cannot open file ") + c.name);
    EXPECT_EQ(s.reason(), c.reason) << c.name;
    EXPECT_EQ(s.MessageWithReason(), std::string("Cannot open file ") + c.name + ": " + c.reason);
    EXPECT_EQ(list.CopyLines(), std::vector<std::string>{"kept"}) << c.name;
  }
  ::alarm(0);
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

TEST(KnowledgeFolderSave, FailuresReportTheProgramsSpellingAndLeaveNoTemporaryFile) {
  struct Case {
    const char* what;
    std::vector<std::string> on_disk;
    const char* name;
    const char* reason;
    fs::perms mode = fs::perms(0644);  // of every file on disk
  } cases[] = {
      {"the target is a folder", {"Base/W2.Dat/inside"}, "Base\\W2.Dat", "is a directory"},
      {"the target is a folder spelled otherwise",
       {"base/w2.dat/inside"},
       "Base\\W2.Dat",
       "is a directory"},
      {"the folder is missing", {"Other/W2.Dat"}, "Base\\W2.Dat", "no such file or directory"},
      // Judged by the mode, so that it holds for every user, root too.
      {"the target is read-only",
       {"Base/W2.Dat"},
       "Base\\W2.Dat",
       "the file is read-only",
       fs::perms(0444)},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    for (const std::string& file : c.on_disk) {
      temp.Write(file, "old");
      fs::permissions(temp / file, c.mode);
    }
    KnowledgeFolder folder(DefaultFileSystem(), temp.path());
    const Status s = folder.Save(c.name, LineList({"new"}));
    EXPECT_EQ(s.code(), Status::Code::kCannotCreate) << c.what;
    EXPECT_EQ(s.message(), std::string("Cannot create file ") + c.name) << c.what;
    EXPECT_EQ(s.reason(), c.reason) << c.what;
    // Every file is as it was, and nothing new lies anywhere.
    std::vector<std::string> now;
    for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
      if (entry.is_regular_file()) {
        now.push_back(fs::relative(entry.path(), temp.path()).string());
        EXPECT_EQ(temp.Read(now.back()), "old") << c.what;
      }
    }
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, c.on_disk) << c.what;
  }
}

// A write that fails half-way (the file size limit) must leave the old file
// whole and take its temporary file away. The limit applies to the whole
// process, so the save runs in a child.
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

TEST(KnowledgeFolderSave, WriteFailingHalfWayLeavesTheOldFile) {
  TempFolder temp;
  const std::string old_bytes = Cp("Старое содержимое\r\nвторая строка\r\n");
  temp.Write("Base/W2.Dat", old_bytes);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    KnowledgeFolder folder(DefaultFileSystem(), temp.path());
    const Status s = folder.Save("Base\\W2.Dat", LineList({std::string(100000, 'z')}));
    ::_exit(s.ok() ? 11 : s.message() == "Cannot create file Base\\W2.Dat" ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no limit, 11: the save succeeded, 12: wrong message";
  EXPECT_EQ(temp.Read("Base/W2.Dat"), old_bytes);
  EXPECT_EQ(temp.Names("Base"), std::vector<std::string>{"W2.Dat"});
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

// Reads one byte from `fd`, waiting at most `wait`; -1 when none came.
int ReadByte(int fd, milliseconds wait) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(wait.count())) != 1) return -1;
  unsigned char byte = 0;
  return ::read(fd, &byte, 1) == 1 ? byte : -1;
}

// A child process that takes the lock of `root`'s Base through LockFor and
// reports on `report`: 'L' once it holds it, 'F' if LockFor failed (with the
// right message and the reason that the folder is busy), 'M' if it failed
// otherwise. It keeps the lock
// until its parent closes `release`.
pid_t StartLockingChild(const std::string& root, int report, int release) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  KnowledgeFolder folder(DefaultFileSystem(), root);
  std::unique_ptr<KnowledgeFolder::Lock> lock;
  const Status s = folder.LockFor("Base\\Words.Dat", &lock);
  const bool busy =
      s.MessageWithReason() == "Cannot open file Base\\Words.Dat: the knowledge folder is busy";
  const char byte = s.ok() ? 'L' : busy ? 'F' : 'M';
  if (::write(report, &byte, 1) != 1) ::_exit(3);
  char ignored;
  while (::read(release, &ignored, 1) > 0) {
  }
  ::_exit(0);
}

class KnowledgeFolderProcessLock : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.Write("Base/Words.Dat", "x");
    ASSERT_EQ(::pipe(report_), 0);
    ASSERT_EQ(::pipe(release_), 0);
  }
  void TearDown() override {
    for (int fd : {report_[0], report_[1], release_[0], release_[1]}) {
      if (fd >= 0) ::close(fd);
    }
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
  }
  void Start() {
    child_ = StartLockingChild(temp_.path(), report_[1], release_[0]);
    ASSERT_GE(child_, 0);
    ::close(report_[1]);
    ::close(release_[0]);
    report_[1] = release_[0] = -1;
  }

  TempFolder temp_;
  KnowledgeFolder folder_{DefaultFileSystem(), temp_.path()};
  int report_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  pid_t child_ = -1;
};

TEST_F(KnowledgeFolderProcessLock, SecondCopyWaitsUntilTheFirstReleases) {
  std::unique_ptr<KnowledgeFolder::Lock> held;
  ASSERT_TRUE(folder_.LockFor("base\\words.dat", &held).ok());
  Start();
  // Give the other process a moment: it must still be waiting.
  EXPECT_EQ(ReadByte(report_[0], milliseconds(300)), -1);
  held.reset();
  EXPECT_EQ(ReadByte(report_[0], milliseconds(4000)), 'L');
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

// Two processes each add lines to one file a hundred times, every step a load,
// an append and a save under the lock: no line may be lost.
TEST(KnowledgeFolderLockTwoCopies, NoLearningStepIsLost) {
  TempFolder temp;
  temp.Write("Base/W2.Dat", Cp("Начало.\r\n"));
  constexpr int kSteps = 100;
  auto learn = [&](char who) {
    KnowledgeFolder folder(DefaultFileSystem(), temp.path());
    for (int i = 0; i < kSteps; ++i) {
      std::unique_ptr<KnowledgeFolder::Lock> lock;
      if (!folder.LockFor("Base\\W2.Dat", &lock).ok()) return false;
      LineList list;
      if (!folder.Load("Base\\W2.Dat", &list).ok()) return false;
      list.Append(std::string(1, who) + std::to_string(i));
      if (!folder.Save("Base\\W2.Dat", list).ok()) return false;
    }
    return true;
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(learn('b') ? 0 : 1);
  const bool parent_ok = learn('a');
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(parent_ok);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  LineList list;
  ASSERT_TRUE(KnowledgeFolder(DefaultFileSystem(), temp.path()).Load("Base\\W2.Dat", &list).ok());
  ASSERT_EQ(list.Count(), 1 + 2 * kSteps);
  std::vector<int> next(2, 0);  // each writer's lines stay in its order
  for (int i = 1; i < list.Count(); ++i) {
    const std::string line(list.Entry(i));
    const int who = line[0] == 'a' ? 0 : 1;
    EXPECT_EQ(line.substr(1), std::to_string(next[who]++)) << line;
  }
  EXPECT_EQ(next, (std::vector<int>{kSteps, kSteps}));
}

}  // namespace
}  // namespace sobesednik

namespace sobesednik {
namespace {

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
  EXPECT_EQ(temp.Names("base"), kept);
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

TEST(KnowledgeFolderHoldsPath, PathsIntoTheFolderAreKnownWhateverTheirSpelling) {
  TempFolder temp;
  temp.Write("Base/Words.Dat", "x");
  temp.Write("Other/Words.Dat", "x");
  temp.Write("Twin/base/Words.Dat", "x");
  temp.Write("Twin/Base/Words.Dat", "x");
  fs::create_directory_symlink(temp / "Base", temp / "Link");
  KnowledgeFolder folder(DefaultFileSystem(), temp.path());
  KnowledgeFolder twin(DefaultFileSystem(), temp / "Twin");
  struct Case {
    const KnowledgeFolder* folder;
    std::string path;
    bool held;
  } cases[] = {
      {&folder, temp / "Base/Words.Dat", true},
      {&folder, temp / "base/words.dat", true},
      {&folder, temp / "BASE/Missing.Dat", true},  // a new file would land there too
      {&folder, temp / "Other/../Base/Words.Dat", true},
      {&folder, temp / "Link/Words.Dat", true},
      {&folder, temp / "Txt.Dat", false},
      {&folder, temp / "Other/Words.Dat", false},
      {&folder, temp / "Missing/Words.Dat", false},
      {&folder, temp / "Base", false},
      {&folder, "Words.Dat", false},
      // Where both spellings exist, each is its own folder.
      {&twin, temp / "Twin/base/Words.Dat", false},
      {&twin, temp / "Twin/Base/Words.Dat", true},
      {&twin, temp / "twin/BASE/Words.Dat", true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.folder->HoldsPath(c.path), c.held) << c.path;
}

}  // namespace
}  // namespace sobesednik
