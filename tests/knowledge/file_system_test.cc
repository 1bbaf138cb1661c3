// Tests of the operating system's file system behind the FileSystem
// interface: saves that survive a kill at any moment, reads that fail where
// they must, folder listings and cross-process folder locks. Every test works
// in a fresh temporary folder; kills and locks use real child processes.
#include "knowledge/file_system.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fakes/temp_folder.h"

namespace sobesednik {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

FileSystem& Posix() { return DefaultFileSystem(); }

// ---------------------------------------------------------------------------
// Atomic replacement.

// A child process saves two large contents in turn, over and over, while the
// parent reads the file; then the child is killed. Whenever it is read, during
// the saves or after the kill, the file is one content or the other, whole.
TEST(PosixFileSystem, SaveKilledAtAnyMomentLeavesOneWholeVersion) {
  TempFolder dir;
  const std::string path = dir / "Big.Dat";
  const std::string a(4 << 20, 'a');
  const std::string b(4 << 20, 'b');
  ASSERT_TRUE(Posix().WriteFileAtomically(path, a).ok());

  auto expect_whole = [&](const std::string& contents, const std::string& when) {
    ASSERT_EQ(contents.size(), a.size()) << when;
    EXPECT_TRUE(contents == a || contents == b)
        << when << ": torn file, first byte " << contents.front() << ", last byte "
        << contents.back();
  };

  for (int round = 0; round < 8; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      for (unsigned i = 0;; ++i) {
        if (!Posix().WriteFileAtomically(path, i % 2 == 0 ? b : a).ok()) ::_exit(1);
        if (i == 0) {
          (void)!::write(ready[1], "r", 1);
          ::close(ready[1]);
        }
      }
    }
    ::close(ready[1]);
    pollfd p{ready[0], POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 20000), 1) << "the child never saved";
    ::close(ready[0]);

    // Read while it writes; the number of reads moves the moment of the kill.
    std::string contents;
    for (int i = 0; i < round % 4; ++i) {
      ASSERT_TRUE(Posix().ReadFile(path, &contents).ok());
      expect_whole(contents, "while saving, round " + std::to_string(round));
    }
    // Give the writer a few milliseconds more, a different number each round.
    std::this_thread::sleep_for(milliseconds(1 + round * 3 % 7));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before it was killed, status " << status;

    ASSERT_TRUE(Posix().ReadFile(path, &contents).ok());
    expect_whole(contents, "after the kill, round " + std::to_string(round));
    // A kill can leave the temporary file of the save it stopped; it never
    // takes the target's name.
    for (const std::string& name : dir.Names()) {
      if (name == "Big.Dat") continue;
      EXPECT_EQ(name.rfind("Big.Dat.", 0), 0u) << name;
      fs::remove(dir / name);
    }
  }
}

TEST(PosixFileSystem, SaveCreatesOrReplacesWithExactBytesAndNoLeftovers) {
  TempFolder dir;
  const std::string path = dir / "W2.Dat";
  std::string binary(1 << 20, '\0');
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7 % 256);
  for (const std::string& contents :
       {std::string("first"), binary, std::string(), std::string("last")}) {
    ASSERT_TRUE(Posix().WriteFileAtomically(path, contents).ok());
    std::string read_back = "junk";
    ASSERT_TRUE(Posix().ReadFile(path, &read_back).ok());
    EXPECT_EQ(read_back, contents);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"W2.Dat"});
  }
}

// Saves from several threads at once must not collide on a temporary name.
TEST(PosixFileSystem, SavesFromManyThreadsAllSucceed) {
  TempFolder dir;
  const std::string path = dir / "Log.Dornel";
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const std::string contents(10000 + t, static_cast<char>('a' + t));
      for (int i = 0; i < 40; ++i) {
        if (!Posix().WriteFileAtomically(path, contents).ok()) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  std::string contents;
  ASSERT_TRUE(Posix().ReadFile(path, &contents).ok());
  ASSERT_FALSE(contents.empty());
  EXPECT_EQ(contents, std::string(contents.size(), contents[0]));
  EXPECT_EQ(contents.size(), 10000u + static_cast<size_t>(contents[0] - 'a'));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"Log.Dornel"});
}

TEST(PosixFileSystem, FailedSaveLeavesWhatWasThereAndNoTemporaryFile) {
  TempFolder dir;
  fs::create_directory(dir / "Target");
  dir.Write("Target/inside", "kept");

  struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      {"target is a folder", dir / "Target"},
      {"folder is missing", dir / "Missing/W1.Dat"},
  };
  for (const Case& c : cases) {
    const Status s = Posix().WriteFileAtomically(c.path, "new");
    EXPECT_FALSE(s.ok()) << c.what;
    EXPECT_EQ(s.code(), Status::Code::kIoError) << c.what;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"Target"}) << c.what;
    std::string inside;
    ASSERT_TRUE(Posix().ReadFile(dir / "Target/inside", &inside).ok());
    EXPECT_EQ(inside, "kept");
  }
}

// ---------------------------------------------------------------------------
// Reading and listing.

TEST(PosixFileSystem, ReadFailsForWhatIsNoFile) {
  TempFolder dir;
  fs::create_directory(dir / "Folder");
  for (const std::string& path : {dir / "Missing.Dat", dir / "Folder", dir / "Missing/W1.Dat"}) {
    std::string contents;
    const Status s = Posix().ReadFile(path, &contents);
    EXPECT_FALSE(s.ok()) << path;
    EXPECT_EQ(s.code(), Status::Code::kIoError) << path;
    EXPECT_NE(s.message().find(path), std::string::npos) << s.message();
  }
}

TEST(PosixFileSystem, ReadGivesWholeFilesWhateverTheirReportedSize) {
  TempFolder dir;
  dir.Write("Empty.Dat", "");
  std::string contents = "junk";
  ASSERT_TRUE(Posix().ReadFile(dir / "Empty.Dat", &contents).ok());
  EXPECT_EQ(contents, "");

  // Files of the kernel report no size but have text.
  ASSERT_TRUE(Posix().ReadFile("/proc/self/status", &contents).ok());
  EXPECT_NE(contents.find("Name:"), std::string::npos);
  EXPECT_EQ(contents.back(), '\n');
}

TEST(PosixFileSystem, ListFolderGivesEveryEntryButDots) {
  TempFolder dir;
  dir.Write("Words.Dat", "x");
  dir.Write(".hidden", "x");
  fs::create_directory(dir / "Sub");
  std::vector<std::string> names = {"stale"};
  ASSERT_TRUE(Posix().ListFolder(dir.path(), &names).ok());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "Sub", "Words.Dat"}));

  ASSERT_TRUE(Posix().ListFolder(dir / "Sub", &names).ok());
  EXPECT_TRUE(names.empty());

  for (const std::string& path : {dir / "Missing", dir / "Words.Dat"}) {
    names = {"stale"};
    EXPECT_FALSE(Posix().ListFolder(path, &names).ok()) << path;
    EXPECT_TRUE(names.empty()) << path;
  }
}

// ---------------------------------------------------------------------------
// Folder locks.

TEST(PosixFileSystem, LockNeedsAnExistingFolder) {
  TempFolder dir;
  dir.Write("File", "x");
  for (const std::string& path : {dir / "Missing", dir / "File"}) {
    auto lock = std::make_unique<FileLock>();
    const auto start = steady_clock::now();
    EXPECT_FALSE(Posix().LockFolder(path, milliseconds(3000), &lock).ok()) << path;
    EXPECT_EQ(lock, nullptr);
    EXPECT_LT(steady_clock::now() - start, milliseconds(1000)) << path;
  }
}

TEST(PosixFileSystem, LockIsReleasedWhenDestroyedAndIsPerFolder) {
  TempFolder dir;
  fs::create_directory(dir / "One");
  fs::create_directory(dir / "Two");
  std::unique_ptr<FileLock> one, two, again;
  ASSERT_TRUE(Posix().LockFolder(dir / "One", milliseconds(100), &one).ok());
  ASSERT_NE(one, nullptr);
  EXPECT_TRUE(Posix().LockFolder(dir / "Two", milliseconds(100), &two).ok());
  // Even within one process a second holder of the same folder is refused.
  EXPECT_FALSE(Posix().LockFolder(dir / "One", milliseconds(100), &again).ok());
  one.reset();
  EXPECT_TRUE(Posix().LockFolder(dir / "One", milliseconds(100), &again).ok());
}

// A process that holds a lock and is killed takes its lock with it.
TEST(PosixFileSystem, LockOfAKilledProcessIsFreed) {
  TempFolder dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    std::unique_ptr<FileLock> lock;
    if (!Posix().LockFolder(dir.path(), milliseconds(5000), &lock).ok()) ::_exit(1);
    (void)!::write(ready[1], "L", 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  pollfd p{ready[0], POLLIN, 0};
  const bool locked = ::poll(&p, 1, 10000) == 1;
  ::close(ready[0]);
  if (!locked) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    FAIL() << "the child never took the lock";
  }

  std::unique_ptr<FileLock> lock;
  const auto start = steady_clock::now();
  EXPECT_FALSE(Posix().LockFolder(dir.path(), milliseconds(200), &lock).ok());
  EXPECT_GE(steady_clock::now() - start, milliseconds(200));
  EXPECT_EQ(lock, nullptr);

  ::kill(child, SIGKILL);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_TRUE(Posix().LockFolder(dir.path(), milliseconds(0), &lock).ok());
  EXPECT_NE(lock, nullptr);
}

// ---------------------------------------------------------------------------
// Sizes and renames that never replace.

TEST(PosixFileSystem, RenameNewNeverReplacesAFile) {
  TempFolder dir;
  dir.Write("Log.Dornel", "old log");
  dir.Write("Log-1.Dornel", "taken");
  uint64_t size = 0;
  ASSERT_TRUE(Posix().FileSize(dir / "Log.Dornel", &size).ok());
  EXPECT_EQ(size, 7u);
  EXPECT_FALSE(Posix().FileSize(dir / "missing", &size).ok());
  EXPECT_FALSE(Posix().FileSize(dir.path(), &size).ok()) << "a folder is no file";
  EXPECT_EQ(size, 7u);

  EXPECT_FALSE(Posix().RenameNew(dir / "Log.Dornel", dir / "Log-1.Dornel").ok());
  EXPECT_EQ(dir.Read("Log-1.Dornel"), "taken");
  EXPECT_EQ(dir.Read("Log.Dornel"), "old log");
  EXPECT_FALSE(Posix().RenameNew(dir / "missing", dir / "Log-3.Dornel").ok());

  ASSERT_TRUE(Posix().RenameNew(dir / "Log.Dornel", dir / "Log-2.Dornel").ok());
  EXPECT_EQ(dir.Read("Log-2.Dornel"), "old log");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"Log-1.Dornel", "Log-2.Dornel"}));
}

}  // namespace
}  // namespace sobesednik
