// Tests of the operating system's file system on Windows, in the terms
// Windows has: the read-only attribute, reparse points, share modes that let
// a file be read while it is replaced, LockFileEx and the 5-second wait, the
// identity of a file, names in UTF-16. What Linux tests with FIFOs, mode
// bits and owners has no counterpart here. Every test works in a fresh
// temporary folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "knowledge/knowledge_folder.h"
#include "platform/file_system.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/read_whole.h"
#include "tests/fakes/temp_folder.h"

namespace sobesednik {
namespace {

using std::chrono::milliseconds;

FileSystem& System() { return DefaultFileSystem(); }

std::wstring Wide(const std::string& utf8) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), n);
  wide.pop_back();
  return wide;
}

TEST(Win32FileSystem, SaveCreatesOrReplacesWithExactBytesAndNoLeftovers) {
  TempFolder dir;
  const std::string path = dir / "W1.Dat";
  const std::string bytes("a\r\nb\0c\xff", 7);
  ASSERT_TRUE(System().ReplaceFileBytes(path, bytes).ok());
  EXPECT_EQ(dir.Read("W1.Dat"), bytes);
  ASSERT_TRUE(System().ReplaceFileBytes(path, "second").ok());
  EXPECT_EQ(dir.Read("W1.Dat"), "second");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"W1.Dat"});
}

// Another copy holds the file open for reading, as a turn's load does: it
// opened the file sharing deletion, so the save creates and writes its new
// file meanwhile, waits for the reader to let go (Windows replaces no file
// that is open) and replaces it then; the reader read the old bytes whole.
TEST(Win32FileSystem, SaveWaitsForAnotherCopyThatIsReading) {
  TempFolder dir;
  const std::string path = dir / "W2.Dat";
  ASSERT_TRUE(System().ReplaceFileBytes(path, "old").ok());
  const HANDLE reader = ::CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  Status saved = Status::Ok();
  std::thread saver([&] { saved = System().ReplaceFileBytes(path, "new"); });
  std::this_thread::sleep_for(milliseconds(100));
  char buffer[8] = {};
  DWORD got = 0;
  EXPECT_TRUE(::ReadFile(reader, buffer, sizeof buffer, &got, nullptr));
  ::CloseHandle(reader);
  saver.join();
  ASSERT_TRUE(saved.ok()) << saved.message();
  EXPECT_EQ(std::string(buffer, got), "old");
  EXPECT_EQ(dir.Read("W2.Dat"), "new");
}

TEST(Win32FileSystem, AFileWithTheReadOnlyAttributeIsNotReplaced) {
  TempFolder dir;
  const std::string path = dir / "Log.Dornel";
  ASSERT_TRUE(System().ReplaceFileBytes(path, "kept").ok());
  ASSERT_TRUE(::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
  const Status s = System().ReplaceFileBytes(path, "lost");
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.reason(), "the file is read-only");
  ::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(dir.Read("Log.Dornel"), "kept");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"Log.Dornel"});
}

// The exchange path reads no further than the link itself, and no save goes
// through a link to the file it points to.
TEST(Win32FileSystem, AReparsePointIsRefusedWhereLinksAreNotFollowed) {
  TempFolder dir;
  dir.Write("Victim.Dat", "secret");
  const std::string link = dir / "Txt.Dat";
  std::string read;
  const bool made = ::CreateSymbolicLinkW(Wide(link).c_str(), Wide(dir / "Victim.Dat").c_str(),
                                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  if (!made || !ReadWhole(System(), link, kKnowledgeFileLimits, &read).ok() ||
      (::GetFileAttributesW(Wide(link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "this system makes no symbolic link that works as one (Wine makes none)";
  }
  EXPECT_EQ(read, "secret");
  ReadLimits no_links = kKnowledgeFileLimits;
  no_links.follow_last_link = false;
  const Status refused = ReadWhole(System(), link, no_links, &read);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.reason(), "a symbolic link");
  EXPECT_FALSE(System().ReplaceFileBytes(link, "planted").ok());
  EXPECT_EQ(dir.Read("Victim.Dat"), "secret");
}

TEST(Win32FileSystem, ReadTakesOnlyRegularFilesWithinTheirLimits) {
  TempFolder dir;
  dir.Write("Folder/inside", "x");
  dir.Write("Big.Dat", std::string(100, 'b'));
  std::string read;
  EXPECT_EQ(ReadWhole(System(), dir / "Folder", kKnowledgeFileLimits, &read).reason(),
            "not a regular file");
  EXPECT_EQ(ReadWhole(System(), dir / "Missing.Dat", kKnowledgeFileLimits, &read).reason(),
            "no such file or directory");
  const ReadLimits small{50, "50 bytes", false, true};
  EXPECT_EQ(ReadWhole(System(), dir / "Big.Dat", small, &read).reason(), "larger than 50 bytes");
  std::string pieces;
  std::unique_ptr<FileReader> reader;
  ASSERT_TRUE(System().OpenToRead(dir / "Big.Dat", kKnowledgeFileLimits, &reader).ok());
  ASSERT_TRUE(reader
                  ->ForEachPiece([&](std::span<char> piece) {
                    pieces.append(piece.data(), piece.size());
                    return true;
                  })
                  .ok());
  EXPECT_EQ(pieces, std::string(100, 'b'));
}

TEST(Win32FileSystem, IdentityChangesWithEverySaveAndOnlyThen) {
  TempFolder dir;
  const std::string path = dir / "X.Dat";
  ASSERT_TRUE(System().ReplaceFileBytes(path, "one").ok());
  FileStat first, again, saved, folder;
  ASSERT_TRUE(System().Stat(path, &first).ok());
  ASSERT_TRUE(System().Stat(path, &again).ok());
  EXPECT_EQ(first.identity, again.identity);
  EXPECT_EQ(first.kind, FileKind::kRegular);
  EXPECT_EQ(first.size(), 3u);
  ASSERT_TRUE(System().ReplaceFileBytes(path, "two").ok());
  ASSERT_TRUE(System().Stat(path, &saved).ok());
  EXPECT_NE(first.identity, saved.identity) << "a save of the same size must show";
  EXPECT_FALSE(first.identity.SameFileAs(saved.identity)) << "a save makes a new file";
  ASSERT_TRUE(System().Stat(dir.path(), &folder).ok());
  EXPECT_EQ(folder.kind, FileKind::kFolder);
}

// Names go to the system in UTF-16: Cyrillic names are created, listed and
// read back as the UTF-8 the program spells them in.
TEST(Win32FileSystem, NamesAreUnicode) {
  TempFolder dir;
  const std::string folder = dir / "Папка";
  ASSERT_TRUE(System().CreateFolder(folder).ok());
  ASSERT_TRUE(System().ReplaceFileBytes(folder + "/Слова.Dat", "x").ok());
  std::vector<std::string> names;
  ASSERT_TRUE(System().ListFolder(folder, &names).ok());
  EXPECT_EQ(names, std::vector<std::string>{"Слова.Dat"});
  std::string read;
  EXPECT_TRUE(ReadWhole(System(), folder + "/Слова.Dat", kKnowledgeFileLimits, &read).ok());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Wide(folder + "/Слова.Dat"))));
}

// A "\\?\" path reaches the file its plain form names, "\" or "/"
// between its folders.
TEST(Win32FileSystem, VerbatimPathsReachWhatTheySay) {
  TempFolder dir;
  std::string backslashed = dir.path();
  for (char& c : backslashed) {
    if (c == '/') c = '\\';
  }
  const std::string verbatim = "\\\\?\\" + backslashed;
  ASSERT_TRUE(System().ReplaceFileBytes(verbatim + "\\Words.Dat", "one").ok());
  EXPECT_EQ(dir.Read("Words.Dat"), "one");
  ASSERT_TRUE(System().ReplaceFileBytes(verbatim + "/W1.Dat", "two").ok());
  EXPECT_EQ(dir.Read("W1.Dat"), "two");
  std::string read;
  ASSERT_TRUE(
      ReadWhole(System(), "//?/" + dir.path() + "/W1.Dat", kKnowledgeFileLimits, &read).ok());
  EXPECT_EQ(read, "two");
  ASSERT_TRUE(System().CreateFolder(verbatim + "\\Sub").ok());
  std::vector<std::string> names;
  ASSERT_TRUE(System().ListFolder(verbatim, &names).ok());
  EXPECT_EQ(names, (std::vector<std::string>{"Sub", "W1.Dat", "Words.Dat"}));
  FileStat stat;
  ASSERT_TRUE(System().Stat(verbatim + "\\Sub", &stat).ok());
  EXPECT_EQ(stat.kind, FileKind::kFolder);
}

// A device name that Windows reserves is no file: every call refuses it and
// says why, instead of the system's reason for what the device did.
TEST(Win32FileSystem, ReservedDeviceNamesAreRefusedByName) {
  TempFolder dir;
  for (const std::string name : {"CON", "con.txt", "AUX", "com1", "LPT9.log", "Nul.Dat"}) {
    SCOPED_TRACE(name);
    const std::string reason = name + " is a device name that Windows reserves";
    std::string read;
    EXPECT_EQ(ReadWhole(System(), name, kKnowledgeFileLimits, &read).reason(), reason);
    EXPECT_EQ(ReadWhole(System(), dir / name, kKnowledgeFileLimits, &read).reason(), reason);
    EXPECT_EQ(System().ReplaceFileBytes(dir / name, "x").reason(), reason);
    EXPECT_EQ(System().CreateFolder(name).reason(), reason);
    EXPECT_EQ(System().CreateFolder(dir / name + "/Base").reason(), reason);
    FileStat stat;
    EXPECT_EQ(System().Stat(dir / name, &stat).reason(), reason);
    EXPECT_EQ(System().Rename(dir / "x", dir / name).reason(), reason);
  }
  // Names that only look like them are files.
  for (const std::string name : {"CONSOLE.Dat", "com0", "COM10", "aux_notes.txt"}) {
    EXPECT_TRUE(System().ReplaceFileBytes(dir / name, "x").ok()) << name;
  }
}

TEST(Win32FileSystem, RenameNeverReplacesAName) {
  TempFolder dir;
  dir.Write("a", "a");
  dir.Write("b", "b");
  EXPECT_FALSE(System().Rename(dir / "a", dir / "b").ok());
  EXPECT_EQ(dir.Read("b"), "b");
  EXPECT_TRUE(System().Rename(dir / "a", dir / "c").ok());
  EXPECT_EQ(dir.Read("c"), "a");
}

// Another holder keeps the folder (LockFileEx on another handle): the lock
// waits five seconds on the clock, then the folder is busy; once the holder
// lets go it is had at once, and another folder is never held up.
TEST(Win32FileSystem, LockWaitsFiveSecondsForAnotherHolder) {
  TempFolder dir;
  dir.Write("Base/W1.Dat", "x");
  dir.Write("Other/W1.Dat", "x");
  FakeClock clock;
  const std::unique_ptr<FileSystem> other = NewSystemFileSystem(clock);
  std::unique_ptr<FileLock> held;
  ASSERT_TRUE(System().LockFolder(dir / "Base", milliseconds(0), &held).ok());

  std::unique_ptr<FileLock> lock;
  const Status busy = other->LockFolder(dir / "Base", milliseconds(5000), &lock);
  EXPECT_EQ(busy.code(), Status::Code::kTimedOut);
  EXPECT_EQ(lock, nullptr);
  EXPECT_GE(clock.steady, milliseconds(5000));
  EXPECT_TRUE(other->LockFolder(dir / "Other", milliseconds(0), &lock).ok());
  lock.reset();

  KnowledgeFolder folder(*other, dir.path());
  std::unique_ptr<KnowledgeFolder::Lock> knowledge_lock;
  const Status s = folder.LockFor("Base\\W1.Dat", &knowledge_lock);
  EXPECT_EQ(s.reason(), "the knowledge folder is busy");

  held.reset();
  EXPECT_TRUE(other->LockFolder(dir / "Base", milliseconds(0), &lock).ok());
  EXPECT_FALSE(System().LockFolder(dir / "Missing", milliseconds(0), &held).ok());
}

TEST(Win32FileSystem, LeftoversOfKilledSavesAreRemovedAtStart) {
  TempFolder dir;
  dir.Write("Base/W1.Dat", "x");
  dir.Write("Base/W1.Dat.tmp.0123456789ab", "half");
  dir.Write("Base/notes.txt", "mine");
  KnowledgeFolder folder(System(), dir.path());
  ASSERT_TRUE(folder.RemoveLeftoverTemporaries().ok());
  std::vector<std::string> names = dir.Names("Base");
  std::erase(names, ".sobesednik-lock");
  EXPECT_EQ(names, (std::vector<std::string>{"W1.Dat", "notes.txt"}));
}

}  // namespace
}  // namespace sobesednik
