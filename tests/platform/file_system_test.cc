// Tests of the operating system's file system behind the FileSystem
// interface: saves that survive a kill at any moment, reads that fail where
// they must, folder listings and cross-process folder locks. Every test works
// in a fresh temporary folder; kills and locks use real child processes.
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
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
#include <utility>
#include <vector>

#include "tests/fakes/fake_clock.h"
#include "tests/fakes/read_whole.h"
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
  ASSERT_TRUE(Posix().ReplaceFileBytes(path, a).ok());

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
        if (!Posix().ReplaceFileBytes(path, i % 2 == 0 ? b : a).ok()) ::_exit(1);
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
      ASSERT_TRUE(ReadWhole(Posix(), path, kKnowledgeFileLimits, &contents).ok());
      expect_whole(contents, "while saving, round " + std::to_string(round));
    }
    // Give the writer a few milliseconds more, a different number each round.
    std::this_thread::sleep_for(milliseconds(1 + round * 3 % 7));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before it was killed, status " << status;

    ASSERT_TRUE(ReadWhole(Posix(), path, kKnowledgeFileLimits, &contents).ok());
    expect_whole(contents, "after the kill, round " + std::to_string(round));
    // A kill can leave the temporary file of the save it stopped; it never
    // takes the target's name.
    for (const std::string& name : dir.Names()) {
      if (name == "Big.Dat") continue;
      EXPECT_EQ(name.rfind("Big.Dat.", 0), 0u) << name;
      EXPECT_TRUE(IsSaveTemporaryName(name)) << name;
      fs::remove(dir / name);
    }
  }
}

// Bytes given in pieces of at most `size` bytes.
class PiecesOf : public ContentSource {
 public:
  PiecesOf(std::string_view bytes, size_t size) : bytes_(bytes), size_(size) {}
  std::string_view Next() override {
    const std::string_view piece = bytes_.substr(0, size_);
    bytes_.remove_prefix(piece.size());
    return piece;
  }

 private:
  std::string_view bytes_;
  size_t size_;
};

TEST(PosixFileSystem, SaveCreatesOrReplacesWithExactBytesAndNoLeftovers) {
  TempFolder dir;
  const std::string path = dir / "W2.Dat";
  std::string binary(1 << 20, '\0');
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7 % 256);
  for (const bool in_pieces : {false, true}) {
    for (const std::string& contents :
         {std::string("first"), binary, std::string(), std::string("last")}) {
      PiecesOf pieces(contents, 4000);
      ASSERT_TRUE((in_pieces ? Posix().ReplaceFileFrom(path, pieces)
                             : Posix().ReplaceFileBytes(path, contents))
                      .ok());
      std::string read_back = "junk";
      ASSERT_TRUE(ReadWhole(Posix(), path, kKnowledgeFileLimits, &read_back).ok());
      EXPECT_EQ(read_back, contents) << (in_pieces ? "in pieces" : "whole");
      EXPECT_EQ(dir.Names(), std::vector<std::string>{"W2.Dat"});
    }
  }
}

// A save of several files saves them in order up to the first that fails,
// whether it fails being written (a read-only file) or being renamed into
// place (a folder in its way). That one and those after it keep what they
// held, and no temporary file stays. The one-by-one version of the interface
// and the operating system's agree.
TEST(PosixFileSystem, SaveOfSeveralFilesStopsAtTheFirstFailure) {
  class OneByOne final : public FileSystemWrapper {
   public:
    using FileSystemWrapper::FileSystemWrapper;
    Status ReplaceFiles(std::span<const FileToSave> files, size_t* saved) override {
      return FileSystem::ReplaceFiles(files, saved);
    }
  };
  OneByOne one_by_one(Posix());
  const std::vector<std::string> names = {"W1.Dat", "W2.Dat", "Words.Dat"};
  for (FileSystem* system : {&Posix(), static_cast<FileSystem*>(&one_by_one)}) {
    for (const bool folder_in_the_way : {false, true}) {
      for (size_t failing = 0; failing <= names.size(); ++failing) {
        const std::string what = std::string(system == &Posix() ? "system" : "one by one") +
                                 (folder_in_the_way ? ", a folder" : ", read-only") + ", failing " +
                                 std::to_string(failing);
        TempFolder dir;
        std::vector<std::string> contents;
        std::vector<PiecesOf> sources;
        std::vector<FileToSave> saves;
        contents.reserve(names.size());
        sources.reserve(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
          if (i == failing && folder_in_the_way) {
            fs::create_directories(dir / (names[i] + "/inside"));
          } else {
            dir.Write(names[i], "old");
            if (i == failing) fs::permissions(dir / names[i], fs::perms(0444));
          }
          contents.push_back(std::string(100000 * (i + 1), static_cast<char>('a' + i)));
          sources.emplace_back(contents.back(), 4096);
          saves.push_back({dir / names[i], &sources.back()});
        }
        size_t saved = 99;
        const Status s = system->ReplaceFiles(saves, &saved);
        EXPECT_EQ(s.ok(), failing == names.size()) << what;
        EXPECT_EQ(saved, failing) << what;
        for (size_t i = 0; i < names.size(); ++i) {
          if (i == failing && folder_in_the_way) {
            EXPECT_TRUE(fs::is_directory(dir / names[i])) << what;
            continue;
          }
          fs::permissions(dir / names[i], fs::perms(0644));
          EXPECT_EQ(dir.Read(names[i]), i < failing ? contents[i] : "old") << what << ", " << i;
        }
        EXPECT_EQ(dir.Names(), names) << what;
      }
    }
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
        if (!Posix().ReplaceFileBytes(path, contents).ok()) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  std::string contents;
  ASSERT_TRUE(ReadWhole(Posix(), path, kKnowledgeFileLimits, &contents).ok());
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
    const Status s = Posix().ReplaceFileBytes(c.path, "new");
    EXPECT_FALSE(s.ok()) << c.what;
    EXPECT_EQ(s.code(), Status::Code::kIoError) << c.what;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"Target"}) << c.what;
    std::string inside;
    ASSERT_TRUE(ReadWhole(Posix(), dir / "Target/inside", kKnowledgeFileLimits, &inside).ok());
    EXPECT_EQ(inside, "kept");
  }
}

// Names of temporary files that another user, or an earlier process with the
// same PID, planted beside the target (links to a victim, plain files) do not
// stop a save, and nothing planted is followed or overwritten.
TEST(PosixFileSystem, PlantedTemporaryNamesNeitherBlockNorRedirectASave) {
  TempFolder dir;
  dir.Write("Victim", "private");
  dir.Write("W2.Dat", "old");
  const std::string pid = std::to_string(::getpid());
  for (int n = 0; n < 256; ++n) {
    const std::string planted = dir / ("W2.Dat.tmp." + pid + "." + std::to_string(n));
    if (n % 2 == 0) {
      fs::create_symlink(dir / "Victim", planted);
    } else {
      dir.Write(fs::path(planted).filename().string(), "planted");
    }
  }
  const size_t before = dir.Names().size();
  for (int i = 0; i < 3; ++i) {
    const Status s = Posix().ReplaceFileBytes(dir / "W2.Dat", "new " + std::to_string(i));
    ASSERT_TRUE(s.ok()) << s.message();
  }
  EXPECT_EQ(dir.Read("W2.Dat"), "new 2");
  EXPECT_EQ(dir.Read("Victim"), "private");
  EXPECT_EQ(dir.Names().size(), before);
}

TEST(PosixFileSystem, SaveTemporaryNamesAreRecognisedAndNothingElse) {
  struct Case {
    const char* name;
    bool temporary;
  } cases[] = {
      {"W2.Dat.tmp.0a9zk3m1x7qe", true},   // a save's own name
      {"Log.Dornel.tmp.4242.17", true},    // the numbered form
      {".tmp.0a9zk3m1x7qe", false},        // no target
      {"W2.Dat.tmp.0A9ZK3M1X7QE", false},  // capitals are never drawn
      {"W2.Dat.tmp.0a9zk3m1x7q", false},   // one letter short
      {"W2.Dat.tmp.0a9zk3m1x7qe1", false},
      {"W2.Dat.tmp.12.", false},
      {"W2.Dat.tmp.12.x", false},
      {"W2.Dat", false},
      {"notes.tmp", false},
      {"W2.Dat.tmp.", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSaveTemporaryName(c.name), c.temporary) << c.name;
}

// A save keeps the permission bits (and, for a user who may give files away,
// the owner) of the file it replaces. A file with no write bit is read-only
// and stays as it is, whoever runs the program: the mode decides, so this
// holds for root as well.
TEST(PosixFileSystem, SaveKeepsTheModeAndRefusesReadOnlyFiles) {
  struct Case {
    fs::perms mode;
    bool replaced;
  } cases[] = {
      {fs::perms(0600), true},  {fs::perms(0640), true}, {fs::perms(0604), true},
      {fs::perms(0666), true},  {fs::perms(0200), true}, {fs::perms(0444), false},
      {fs::perms(0400), false}, {fs::perms(0), false},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    dir.Write("Log.Dornel", "old");
    fs::permissions(dir / "Log.Dornel", c.mode);
    const Status s = Posix().ReplaceFileBytes(dir / "Log.Dornel", "new");
    const auto octal = static_cast<unsigned>(c.mode);
    EXPECT_EQ(s.ok(), c.replaced) << std::oct << octal;
    EXPECT_EQ(fs::status(dir / "Log.Dornel").permissions(), c.mode) << std::oct << octal;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"Log.Dornel"}) << std::oct << octal;
    fs::permissions(dir / "Log.Dornel", fs::perms(0600));
    EXPECT_EQ(dir.Read("Log.Dornel"), c.replaced ? "new" : "old") << std::oct << octal;
    if (!c.replaced) {
      EXPECT_EQ(s.reason(), "the file is read-only");
    }
  }
}

TEST(PosixFileSystem, SaveKeepsTheOwnerWhereItMay) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged user may give a file away";
  TempFolder dir;
  dir.Write("W1.Dat", "old");
  ASSERT_EQ(::chown((dir / "W1.Dat").c_str(), 4321, 8765), 0);
  ASSERT_TRUE(Posix().ReplaceFileBytes(dir / "W1.Dat", "new").ok());
  struct stat st;
  ASSERT_EQ(::stat((dir / "W1.Dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 8765u);
}

// ---------------------------------------------------------------------------
// Reading and listing.

// Ends the test process if a read blocks, instead of hanging the test run.
class ReadWatchdog {
 public:
  ReadWatchdog() { ::alarm(20); }
  ~ReadWatchdog() { ::alarm(0); }
};

// Limits like the exchange file's: small, no further than the size at open,
// no link followed.
constexpr ReadLimits kSmallLimits{16, "16 bytes", true, false};

// What is not a regular file is refused at once, never waited on: a FIFO
// without a writer, a device, a folder; a link is refused only when links
// are not followed.
// The file read with OpenToRead, 7 bytes at a time; fails as the opening
// or a read does.
Status ReadThroughReader(const std::string& path, const ReadLimits& limits, std::string* contents) {
  std::unique_ptr<FileReader> reader;
  if (Status s = Posix().OpenToRead(path, limits, &reader); !s.ok()) return s;
  contents->clear();
  char buffer[7];
  for (size_t got = sizeof buffer; got == sizeof buffer;) {
    if (Status s = reader->Read(buffer, &got); !s.ok()) return s;
    contents->append(buffer, got);
  }
  return Status::Ok();
}

TEST(PosixFileSystem, ReadTakesOnlyRegularFilesAndNeverWaits) {
  TempFolder dir;
  dir.Write("Private", "secret");
  ASSERT_EQ(::mkfifo((dir / "Fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "Folder");
  fs::create_symlink(dir / "Private", dir / "LinkToFile");
  fs::create_symlink(dir / "Fifo", dir / "LinkToFifo");
  struct Case {
    std::string path;
    ReadLimits limits;
    std::string reason;  // "" for a read that succeeds
  } cases[] = {
      {dir / "Fifo", kKnowledgeFileLimits, "not a regular file"},
      {dir / "Fifo", kSmallLimits, "not a regular file"},
      {"/dev/zero", kKnowledgeFileLimits, "not a regular file"},
      {dir / "Folder", kKnowledgeFileLimits, "not a regular file"},
      {dir / "LinkToFifo", kKnowledgeFileLimits, "not a regular file"},
      {dir / "LinkToFifo", kSmallLimits, "a symbolic link"},
      {dir / "LinkToFile", kSmallLimits, "a symbolic link"},
      {dir / "LinkToFile", kKnowledgeFileLimits, ""},
      {dir / "Private", kSmallLimits, ""},
  };
  ReadWatchdog watchdog;
  for (const Case& c : cases) {
    // A read whole, and a read a piece at a time through an open reader.
    for (const bool whole : {true, false}) {
      std::string contents;
      const Status s = whole ? ReadWhole(Posix(), c.path, c.limits, &contents)
                             : ReadThroughReader(c.path, c.limits, &contents);
      EXPECT_EQ(s.ok(), c.reason.empty()) << c.path << " " << c.limits.max_size << whole;
      EXPECT_EQ(s.reason(), c.reason) << c.path << " " << c.limits.max_size << whole;
      if (s.ok()) {
        EXPECT_EQ(contents, "secret") << c.path << whole;
      }
    }
  }
}

// A file larger than the limit is refused without being read; with the
// bound at the size found at open, a file the kernel reports as empty but
// that has text is read as empty, as a file that grows would be read only
// to where it was.
TEST(PosixFileSystem, ReadStaysWithinItsLimits) {
  TempFolder dir;
  dir.Write("Seventeen", std::string(17, 'x'));
  dir.Write("Sixteen", std::string(16, 'x'));
  // Sparse: one byte more than a knowledge file may be, no disk taken.
  dir.Write("Huge.Dat", "");
  fs::resize_file(dir / "Huge.Dat", (512u << 20) + 1);
  struct Case {
    std::string path;
    ReadLimits limits;
    std::string reason;
    size_t size;
  } cases[] = {
      {dir / "Seventeen", kSmallLimits, "larger than 16 bytes", 0},
      {dir / "Sixteen", kSmallLimits, "", 16},
      {dir / "Huge.Dat", kKnowledgeFileLimits, "larger than 512 MiB", 0},
      {"/proc/self/status", kSmallLimits, "", 0},
  };
  ReadWatchdog watchdog;
  for (const Case& c : cases) {
    for (const bool whole : {true, false}) {
      std::string contents = "junk";
      const Status s = whole ? ReadWhole(Posix(), c.path, c.limits, &contents)
                             : ReadThroughReader(c.path, c.limits, &contents);
      EXPECT_EQ(s.reason(), c.reason) << c.path << whole;
      if (s.ok()) {
        EXPECT_EQ(contents.size(), c.size) << c.path << whole;
      }
    }
  }
}

TEST(PosixFileSystem, ReadFailsForWhatIsNoFile) {
  TempFolder dir;
  fs::create_directory(dir / "Folder");
  for (const std::string& path : {dir / "Missing.Dat", dir / "Folder", dir / "Missing/W1.Dat"}) {
    std::string contents;
    const Status s = ReadWhole(Posix(), path, kKnowledgeFileLimits, &contents);
    EXPECT_FALSE(s.ok()) << path;
    EXPECT_EQ(s.code(), Status::Code::kIoError) << path;
    EXPECT_NE(s.message().find(path), std::string::npos) << s.message();
  }
}

TEST(PosixFileSystem, ReadGivesWholeFilesWhateverTheirReportedSize) {
  TempFolder dir;
  dir.Write("Empty.Dat", "");
  std::string contents = "junk";
  ASSERT_TRUE(ReadWhole(Posix(), dir / "Empty.Dat", kKnowledgeFileLimits, &contents).ok());
  EXPECT_EQ(contents, "");

  // Files of the kernel report no size but have text.
  ASSERT_TRUE(ReadWhole(Posix(), "/proc/self/status", kKnowledgeFileLimits, &contents).ok());
  EXPECT_NE(contents.find("Name:"), std::string::npos);
  EXPECT_EQ(contents.back(), '\n');
}

// One buffer read into again and again, as the knowledge folder does: each
// read gives exactly the file, whatever the buffer held before.
// A buffer cut down and shrunk keeps its bytes, and grows again after.
TEST(FileBytesTest, ShrinkToFitKeepsTheBytesAndTheBufferGrowsAgain) {
  FileBytes bytes;
  std::string expected;
  for (int i = 0; i < 100000; ++i) expected += static_cast<char>('a' + i % 26);
  bytes.Assign(expected);
  bytes.Resize(70000);
  expected.resize(70000);
  bytes.ShrinkToFit();
  EXPECT_EQ(bytes.view(), expected);
  bytes.Append("tail");
  EXPECT_EQ(bytes.view(), expected + "tail");
  FileBytes empty;
  empty.ShrinkToFit();
  EXPECT_TRUE(empty.empty());
}

TEST(PosixFileSystem, ReadsIntoAReusedBufferGiveExactlyEachFile) {
  TempFolder dir;
  const std::string big(300000, 'b');
  dir.Write("Small.Dat", "small");
  dir.Write("Big.Dat", big);
  dir.Write("Empty.Dat", "");
  FileBytes buffer("leftover bytes");
  for (const auto& [name, bytes] :
       std::vector<std::pair<std::string, std::string>>{{"Small.Dat", "small"},
                                                        {"Big.Dat", big},
                                                        {"Small.Dat", "small"},
                                                        {"Empty.Dat", ""},
                                                        {"Big.Dat", big}}) {
    ASSERT_TRUE(Posix().ReadFile(dir / name, kKnowledgeFileLimits, &buffer).ok()) << name;
    EXPECT_EQ(buffer.view(), bytes) << name;
  }
}

// The identity stays while the file does, and changes with every save, even
// one of the same bytes; a missing file has none.
TEST(PosixFileSystem, IdentityChangesWithEverySaveAndOnlyThen) {
  TempFolder dir;
  const std::string path = dir / "W1.Dat";
  ASSERT_TRUE(Posix().ReplaceFileBytes(path, "same").ok());
  FileStat first, again, saved;
  ASSERT_TRUE(Posix().Stat(path, &first).ok());
  std::string contents;
  ASSERT_TRUE(ReadWhole(Posix(), path, kKnowledgeFileLimits, &contents).ok());
  ASSERT_TRUE(Posix().Stat(path, &again).ok());
  EXPECT_EQ(first.identity, again.identity);
  EXPECT_EQ(first.size(), 4u);
  EXPECT_EQ(first.kind, FileKind::kRegular);

  ASSERT_TRUE(Posix().ReplaceFileBytes(path, "same").ok());
  ASSERT_TRUE(Posix().Stat(path, &saved).ok());
  EXPECT_NE(saved.identity, first.identity);
  EXPECT_FALSE(saved.identity.SameFileAs(first.identity));

  FileStat none;
  EXPECT_EQ(Posix().Stat(dir / "Missing.Dat", &none).code(), Status::Code::kIoError);
}

// Stat tells a file from a folder and from anything else, follows links
// as a read does and says that the path is a link, even one to nothing.
TEST(PosixFileSystem, StatTellsTheKindOfWhatAPathReaches) {
  TempFolder dir;
  dir.Write("file", "abc");
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("file", (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink("folder", (dir / "folder link").c_str()), 0);
  ASSERT_EQ(::symlink("nothing", (dir / "dangling").c_str()), 0);
  const struct {
    const char* name;
    FileKind kind;
    bool link;
  } cases[] = {{"file", FileKind::kRegular, false},      {"folder", FileKind::kFolder, false},
               {"fifo", FileKind::kOther, false},        {"link", FileKind::kRegular, true},
               {"folder link", FileKind::kFolder, true}, {"dangling", FileKind::kOther, true}};
  for (const auto& c : cases) {
    FileStat stat;
    ASSERT_TRUE(Posix().Stat(dir / c.name, &stat).ok()) << c.name;
    EXPECT_EQ(stat.kind, c.kind) << c.name;
    EXPECT_EQ(stat.symbolic_link, c.link) << c.name;
  }
  FileStat nothing;
  EXPECT_FALSE(Posix().Stat(dir / "nothing", &nothing).ok());
  FileStat file, link;
  ASSERT_TRUE(Posix().Stat(dir / "file", &file).ok());
  ASSERT_TRUE(Posix().Stat(dir / "link", &link).ok());
  EXPECT_TRUE(link.identity.SameFileAs(file.identity));
  EXPECT_EQ(link.size(), 3u);
}

// A save never puts a file in the place of a FIFO, a device or a folder,
// looked at right before its rename, and leaves no temporary file; a link is
// replaced itself, never what it points at.
TEST(PosixFileSystem, SaveReplacesOnlyAFileOrALink) {
  TempFolder dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  dir.Write("target", "kept");
  ASSERT_EQ(::symlink("target", (dir / "link").c_str()), 0);
  EXPECT_EQ(Posix().ReplaceFileBytes(dir / "fifo", "reply").reason(), "not a regular file");
  EXPECT_EQ(Posix().ReplaceFileBytes(dir / "folder", "reply").reason(), "is a directory");
  struct stat st;
  ASSERT_EQ(::lstat((dir / "fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_TRUE(Posix().ReplaceFileBytes(dir / "link", "new").ok());
  EXPECT_EQ(dir.Read("target"), "kept");
  EXPECT_EQ(dir.Read("link"), "new");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"fifo", "folder", "link", "target"}));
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
  // The waits run on a fake clock: a refusal costs no real time.
  FakeClock clock;
  const std::unique_ptr<FileSystem> posix = NewSystemFileSystem(clock);
  std::unique_ptr<FileLock> one, two, again;
  ASSERT_TRUE(posix->LockFolder(dir / "One", milliseconds(100), &one).ok());
  ASSERT_NE(one, nullptr);
  EXPECT_TRUE(posix->LockFolder(dir / "Two", milliseconds(100), &two).ok());
  EXPECT_EQ(clock.slept, milliseconds(0));
  // Even within one process a second holder of the same folder is refused.
  EXPECT_EQ(posix->LockFolder(dir / "One", milliseconds(100), &again).code(),
            Status::Code::kTimedOut);
  EXPECT_GE(clock.slept, milliseconds(100));
  one.reset();
  EXPECT_TRUE(posix->LockFolder(dir / "One", milliseconds(100), &again).ok());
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
  FakeClock clock;
  EXPECT_FALSE(NewSystemFileSystem(clock)->LockFolder(dir.path(), milliseconds(200), &lock).ok());
  EXPECT_GE(clock.slept, milliseconds(200));
  EXPECT_EQ(lock, nullptr);

  ::kill(child, SIGKILL);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_TRUE(Posix().LockFolder(dir.path(), milliseconds(0), &lock).ok());
  EXPECT_NE(lock, nullptr);
}

// ---------------------------------------------------------------------------
// Renames that never replace: a log handed on to a dated name, and the
// starter knowledge's copy published as "Base".

TEST(PosixFileSystem, RenameNeverReplacesWhatHasTheName) {
  const struct {
    const char* what;
    const char* from;  // "file" or "folder"
    const char* to;    // what stands at the new name: "nothing", "file",
                       // "folder" (empty) or "full folder"
    bool renamed;
  } cases[] = {
      {"a file to a free name", "file", "nothing", true},
      {"a folder to a free name", "folder", "nothing", true},
      {"a file over a file", "file", "file", false},
      {"a file over a folder", "file", "folder", false},
      {"a folder over a file", "folder", "file", false},
      {"a folder over an empty folder", "folder", "folder", false},
      {"a folder over a folder with files", "folder", "full folder", false},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    const std::string from = dir / "from", to = dir / "to";
    if (std::string_view(c.from) == "file") {
      dir.Write("from", "moved");
    } else {
      ASSERT_EQ(::mkdir(from.c_str(), 0755), 0);
      dir.Write("from/W1.Dat", "moved");
    }
    const std::string_view there = c.to;
    if (there == "file") dir.Write("to", "taken");
    if (there == "folder" || there == "full folder") {
      ASSERT_EQ(::mkdir(to.c_str(), 0755), 0);
    }
    if (there == "full folder") dir.Write("to/W1.Dat", "taken");

    const Status s = Posix().Rename(from, to);
    EXPECT_EQ(s.ok(), c.renamed) << c.what << ": " << s.message();
    FileStat at_from;
    EXPECT_EQ(Posix().Stat(from, &at_from).ok(), !c.renamed) << c.what;
    if (there == "file") {
      EXPECT_EQ(dir.Read("to"), "taken") << c.what;
    }
    if (there == "full folder") {
      EXPECT_EQ(dir.Read("to/W1.Dat"), "taken") << c.what;
    }
    if (c.renamed) {
      EXPECT_EQ(dir.Read(std::string_view(c.from) == "file" ? "to" : "to/W1.Dat"), "moved")
          << c.what;
    }
  }
  TempFolder dir;
  EXPECT_FALSE(Posix().Rename(dir / "missing", dir / "to").ok());
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
}  // namespace sobesednik
