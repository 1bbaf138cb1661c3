// Tests of KnowledgeFolder that need POSIX: names on a file system that
// tells letter case apart, a FIFO or a device in a file's place, modes and a
// file size limit that make saves fail, the lock between two processes, and
// paths through a symbolic link. Each case runs in a fresh temporary folder.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "knowledge/knowledge_folder.h"
#include "knowledge/line_list.h"
#include "platform/file_system.h"
#include "tests/fakes/temp_folder.h"
#include "tests/knowledge/resolve_cases.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }

// ---------------------------------------------------------------------------
// Resolving names on a file system that tells letter case apart.

TEST(KnowledgeFolderResolve, MatchesNamesWithoutRegardToCaseOnDisk) {
  for (const ResolveCase& c : kResolveCases) {
    TempFolder temp;
    for (const std::string& file : c.on_disk) temp.Write(file, "x");
    KnowledgeFolder folder(DefaultFileSystem(), temp.path());
    EXPECT_EQ(folder.Resolve(c.asked), temp.path() + "/" + c.reached) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Files that are no regular file, and saves that fail.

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
// The folder's lock between processes, and paths through a link.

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
