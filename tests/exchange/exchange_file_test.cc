// Tests of the exchange file's writer: what it replaces and what it refuses,
// on the fake file system and, where the kernel's kinds of file are the
// point, on real ones.
#include "exchange/exchange_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/temp_folder.h"

namespace sobesednik {
namespace {

// What can be at the exchange path when a reply is written: only a regular
// file or nothing is replaced; anything else is refused with its reason and
// left as it was.
TEST(ExchangeWriter, ReplacesOnlyAFileOrNothing) {
  struct Case {
    const char* what;
    std::function<void(FakeFileSystem&)> plant;
    const char* reason;  // "" when the reply is written
  } cases[] = {
      {"nothing", [](FakeFileSystem&) {}, ""},
      {"an old reply", [](FakeFileSystem& fs) { fs.files["Txt.Dat"] = "old\r\n"; }, ""},
      {"a FIFO or a device", [](FakeFileSystem& fs) { fs.others.insert("Txt.Dat"); },
       "not a regular file"},
      {"a folder", [](FakeFileSystem& fs) { fs.folders.insert("Txt.Dat"); }, "not a regular file"},
      {"a link to a file",
       [](FakeFileSystem& fs) {
         fs.files["Txt.Dat"] = "private\r\n";
         fs.links.insert("Txt.Dat");
       },
       "a symbolic link"},
      {"a link to nothing", [](FakeFileSystem& fs) { fs.links.insert("Txt.Dat"); },
       "a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    c.plant(fs);
    const auto files_before = fs.files;
    const Status s = WriteExchangeFile(fs, "Txt.Dat", "Привет.\r\n");
    if (*c.reason == '\0') {
      ASSERT_TRUE(s.ok()) << s.MessageWithReason();
      EXPECT_EQ(fs.files["Txt.Dat"], "Привет.\r\n");
    } else {
      EXPECT_EQ(s.MessageWithReason(), std::string("Cannot create file Txt.Dat: ") + c.reason);
      EXPECT_EQ(fs.files, files_before);
      EXPECT_TRUE(fs.writes.empty());
    }
  }
}

// The kernel's own kinds: a FIFO, a link and, where the test may make one, a
// device node stay what they were, and no temporary file is left.
TEST(ExchangeWriter, LeavesRealFifosLinksAndDevicesAlone) {
  TempFolder dir;
  dir.Write("private", "secret");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink((dir / "private").c_str(), (dir / "link").c_str()), 0);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"fifo", "not a regular file"}, {"link", "a symbolic link"}};
  for (const auto& c : cases) {
    const Status s = WriteExchangeFile(DefaultFileSystem(), dir / c.name, "reply\r\n");
    EXPECT_EQ(s.reason(), c.reason) << c.name;
  }
  struct stat st;
  ASSERT_EQ(::lstat((dir / "fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::lstat((dir / "link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(dir.Read("private"), "secret");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"fifo", "link", "private"}));

  if (::geteuid() != 0) GTEST_SKIP() << "making a device node (mknod) needs root";
  ASSERT_EQ(::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  EXPECT_EQ(WriteExchangeFile(DefaultFileSystem(), dir / "null", "reply\r\n").reason(),
            "not a regular file");
  ASSERT_EQ(::lstat((dir / "null").c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace
}  // namespace sobesednik
