// The choice of the data folder and its first-start copy of the starter
// knowledge, on real temporary folders and on a file system that fails.
#include "app/data_folder_choice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/shown_path.h"
#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/temp_folder.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

// A machine in a temporary folder: an installed tree with its starter
// knowledge, a home folder and a working folder, each empty of data.
class DataFolderTest : public ::testing::Test {
 protected:
  // A fake program file is written first, and StarterKnowledgePath then says where its starter
  // knowledge lies. W1.Dat and Words.Dat are planted there, so the tests follow whatever layout
  // the platform uses.
  void SetUp() override {
    tmp_.Write("opt/bin/sobesednik", "program");
    // Where the system's installation puts the starter knowledge.
    const std::string starter = StarterKnowledgePath(tmp_ / "opt/bin/sobesednik");
    // The starter path has to lie under tmp_/opt/, because the substr below removes the temporary
    // prefix and its "/" to get a path that is relative for tmp_.Write.
    ASSERT_TRUE(starter.starts_with(tmp_.path() + "/opt/")) << starter;
    tmp_.Write(starter.substr(tmp_.path().size() + 1) + "/W1.Dat", "starter W1");
    tmp_.Write(starter.substr(tmp_.path().size() + 1) + "/Words.Dat", "starter Words");
    // The ".keep" files make the home and working folders exist while they hold no data.
    tmp_.Write("home/.keep", "");
    tmp_.Write("work/.keep", "");
    inputs_.working_folder = tmp_ / "work";
    inputs_.home = tmp_ / "home";
    inputs_.executable = tmp_ / "opt/bin/sobesednik";
  }

  // A failed choice is recorded as a test failure, but whatever ChooseDataFolder left in `chosen`
  // is still returned.
  DataFolder Choose() {
    DataFolder chosen;
    const Status s = ChooseDataFolder(DefaultFileSystem(), inputs_, &chosen);
    EXPECT_TRUE(s.ok()) << s.message();
    return chosen;
  }

  TempFolder tmp_;
  DataFolderInputs inputs_;
};

TEST_F(DataFolderTest, TheFirstRuleThatAppliesChoosesTheFolder) {
  tmp_.Write("work/Base/W1.Dat", "work");
  tmp_.Write("lower/base/W1.Dat", "lower");
  tmp_.Write("other/Base/W1.Dat", "other");
  tmp_.Write("xdg/.keep", "");
  struct Case {
    const char* what;
    std::string data_option, working, xdg;
    std::string path;
    DataFolderReason reason;
  };
  // Each case sets only the --data option, the working folder and XDG_DATA_HOME, while the home
  // stays tmp_/home. The relative "../other" is resolved from tmp_/work to tmp_/other, a trailing
  // "/" is dropped, "lower/base" counts as a Base, and a relative XDG_DATA_HOME falls back to
  // home/.local/share/sobesednik.
  const std::vector<Case> cases = {
      {"--data wins over a working folder with Base", "../other", tmp_ / "work", tmp_ / "xdg",
       tmp_ / "other", DataFolderReason::kOption},
      {"--data as an absolute path", tmp_ / "other/", tmp_ / "home", "", tmp_ / "other",
       DataFolderReason::kOption},
      {"the working folder with Base", "", tmp_ / "work", tmp_ / "xdg", tmp_ / "work",
       DataFolderReason::kWorkingFolder},
      {"Base in another letter case", "", tmp_ / "lower", "", tmp_ / "lower",
       DataFolderReason::kWorkingFolder},
      {"XDG_DATA_HOME", "", tmp_ / "home", tmp_ / "xdg", tmp_ / "xdg/sobesednik",
       DataFolderReason::kUserFolder},
      {"no XDG_DATA_HOME", "", tmp_ / "home", "", tmp_ / "home/.local/share/sobesednik",
       DataFolderReason::kUserFolder},
      {"a relative XDG_DATA_HOME counts as unset", "", tmp_ / "home", "xdg",
       tmp_ / "home/.local/share/sobesednik", DataFolderReason::kUserFolder},
  };
  // SCOPED_TRACE labels any failure with the case's description.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    inputs_.data_option = c.data_option;
    inputs_.working_folder = c.working;
    inputs_.xdg_data_home = c.xdg;
    const DataFolder chosen = Choose();
    EXPECT_EQ(chosen.path, c.path);
    EXPECT_EQ(chosen.reason, c.reason);
  }
  // None of the folders that had a Base was touched.
  EXPECT_EQ(tmp_.Names("work/Base"), std::vector<std::string>{"W1.Dat"});
  EXPECT_EQ(tmp_.Read("other/Base/W1.Dat"), "other");
}

// With no Base anywhere, the first start picks the user's folder under home, seeds it, and leaves
// nothing there but Base.
TEST_F(DataFolderTest, TheFirstStartCopiesTheStarterKnowledgeAndLaterOnesKeepWhatWasLearned) {
  const DataFolder first = Choose();
  EXPECT_TRUE(first.seeded);
  EXPECT_EQ(first.path, tmp_ / "home/.local/share/sobesednik");
  EXPECT_EQ(tmp_.Names("home/.local/share/sobesednik"), std::vector<std::string>{"Base"});
  EXPECT_EQ(tmp_.Read("home/.local/share/sobesednik/Base/W1.Dat"), "starter W1");
  EXPECT_EQ(tmp_.Read("home/.local/share/sobesednik/Base/Words.Dat"), "starter Words");

  // A learned W1.Dat plus a newer file under opt/share/sobesednik/Base: the second start must keep
  // "learned" and report seeded as false.
  tmp_.Write("home/.local/share/sobesednik/Base/W1.Dat", "learned");
  tmp_.Write("opt/share/sobesednik/Base/W1.Dat", "a newer starter");
  const DataFolder second = Choose();
  EXPECT_FALSE(second.seeded);
  EXPECT_EQ(tmp_.Read("home/.local/share/sobesednik/Base/W1.Dat"), "learned");
  // DescribeDataFolder speaks of "copied" only for a start that seeded the folder.
  EXPECT_NE(DescribeDataFolder(first).find("copied"), std::string::npos);
  EXPECT_EQ(DescribeDataFolder(second).find("copied"), std::string::npos);
}

// A --data folder without a Base gets one placed beside its existing files, and notes.txt is kept.
TEST_F(DataFolderTest, ADataFolderGivenWithoutBaseGetsTheStarterKnowledge) {
  tmp_.Write("mine/notes.txt", "mine");
  inputs_.data_option = "../mine";
  const DataFolder chosen = Choose();
  EXPECT_EQ(chosen.path, tmp_ / "mine");
  EXPECT_TRUE(chosen.seeded);
  EXPECT_EQ(tmp_.Names("mine"), (std::vector<std::string>{"Base", "notes.txt"}));
  EXPECT_EQ(tmp_.Names("mine/Base"), (std::vector<std::string>{"W1.Dat", "Words.Dat"}));
}

// A "Base" that is no folder is named with what it is, and nothing is
// made beside it (no "Base.new").
TEST_F(DataFolderTest, ABaseThatIsNoFolderIsRefusedAndNothingIsLeft) {
  // Each case says whether the system could make what it plants.
  const auto link = [](const std::filesystem::path& target, const std::string& base) {
    // The error_code overload reports a failed link through `error` instead of throwing, so each
    // plant can simply say whether the system made what it was asked to.
    std::error_code error;
    std::filesystem::create_symlink(target, base, error);
    return !error;
  };
  const struct {
    const char* what;
    std::function<bool(const std::string&)> plant;
    const char* message;
  } cases[] = {
      {"a link to nothing", [&](const std::string& base) { return link("nowhere", base); },
       "/data/Base is a symbolic link to nothing"},
      {"a link to a file", [&](const std::string& base) { return link(tmp_ / "home/.keep", base); },
       "/data/Base is a symbolic link to no folder"},
      {"a file",
       [&](const std::string&) {
         tmp_.Write("data/Base", "x");
         return true;
       },
       "/data/Base is not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a freshly made empty data folder, so one case's Base cannot carry into
    // the next.
    std::filesystem::remove_all(tmp_ / "data");
    std::filesystem::create_directory(tmp_ / "data");
    // A case the system cannot plant is skipped on Windows and fails the test elsewhere.
    if (!c.plant(tmp_ / "data/Base")) {
#ifdef _WIN32
      continue;  // Wine makes no symbolic link; Windows needs a right for one
#else
      FAIL() << "cannot plant " << c.what;
#endif
    }
    inputs_.data_option = tmp_ / "data";
    DataFolder chosen;
    const Status s = ChooseDataFolder(DefaultFileSystem(), inputs_, &chosen);
    // ShownPath puts the expected text in the system's separators, so on Windows it looks for
    // "\data\Base".
    EXPECT_NE(s.message().find(ShownPath(c.message)), std::string::npos) << s.message();
    // The only name left in the data folder is the planted Base, so nothing like Base.new was made
    // beside it.
    EXPECT_EQ(tmp_.Names("data"), std::vector<std::string>{"Base"});
  }
}

// Three failures are covered: a relative --data folder that is missing, no home at all, and an
// executable under work whose derived starter path holds nothing.
TEST_F(DataFolderTest, FailuresNameTheFolderAndLeaveNoBase) {
  struct Case {
    const char* what;
    std::string data_option, home, executable;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a missing --data folder", "missing", tmp_ / "home", tmp_ / "opt/bin/sobesednik",
       "--data: no such folder: "},
#ifdef _WIN32
      {"no home", "", "", tmp_ / "opt/bin/sobesednik", "no roaming application data folder"},
#else
      {"no home", "", "", tmp_ / "opt/bin/sobesednik", "neither XDG_DATA_HOME nor HOME"},
#endif
      {"no starter knowledge", "", tmp_ / "home", tmp_ / "work/sobesednik",
       "no starter knowledge at "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    inputs_.data_option = c.data_option;
    inputs_.home = c.home;
    inputs_.executable = c.executable;
    DataFolder chosen;
    const Status s = ChooseDataFolder(DefaultFileSystem(), inputs_, &chosen);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
  }
  // After all three cases, the home's data folder is still empty and work holds only .keep, so the
  // failures made nothing.
  EXPECT_TRUE(tmp_.Names("home/.local/share/sobesednik").empty());
  EXPECT_EQ(tmp_.Names("work"), std::vector<std::string>{".keep"});
}

// The fake file system refuses to write Base.new/W2.Dat, so the copy stops after W1.Dat.
TEST(DataFolderCopyTest, ACopyThatFailsHalfWayLeavesNoBaseAndTheNextStartCompletesIt) {
  FakeFileSystem fs;
  fs.folders = {"/home", "/work"};
  const std::string starter = StarterKnowledgePath("/opt/bin/sobesednik");
  fs.files = {{starter + "/W1.Dat", "one"},
              {starter + "/W2.Dat", "two"},
              {starter + "/Words.Dat", "words"}};
  // The fields are given in order: --data (empty), the working folder, an empty third, the home,
  // the executable, and an empty sixth.
  const DataFolderInputs inputs{"", "/work", "", "/home", "/opt/bin/sobesednik", ""};
  const std::string data = "/home/.local/share/sobesednik";
  fs.unwritable = {data + "/Base.new/W2.Dat"};
  DataFolder chosen;
  const Status failed = ChooseDataFolder(fs, inputs, &chosen);
  EXPECT_FALSE(failed.ok());
  // The failure message names the data folder, shown the way the system writes paths.
  EXPECT_NE(failed.message().find(ShownPath(data)), std::string::npos) << failed.message();
  // No Base is left behind, so the next start cannot mistake a partial copy for learned knowledge.
  EXPECT_FALSE(fs.FolderExists(data + "/Base"));

  // With writes allowed again, the next start copies all three files and leaves no Base.new, even
  // though the earlier failure stopped inside it.
  fs.unwritable.clear();
  ASSERT_TRUE(ChooseDataFolder(fs, inputs, &chosen).ok());
  EXPECT_TRUE(chosen.seeded);
  EXPECT_EQ(fs.files[data + "/Base/W1.Dat"], "one");
  EXPECT_EQ(fs.files[data + "/Base/W2.Dat"], "two");
  EXPECT_EQ(fs.files[data + "/Base/Words.Dat"], "words");
  EXPECT_FALSE(fs.FolderExists(data + "/Base.new"));
}

// A file system on which another copy of the program, starting at the same
// moment, puts its own "Base" in place just before this one renames its copy.
class RacingFileSystem final : public FileSystemWrapper {
 public:
  // Every call goes on to the inner fake except Rename, which first plants another copy's
  // Base/W1.Dat at the target and then performs the real rename.
  explicit RacingFileSystem(FakeFileSystem& inner) : FileSystemWrapper(inner), fake_(inner) {}
  Status Rename(const std::string& from, const std::string& to) override {
    fake_.files[to + "/W1.Dat"] = "the other copy's";
    // The rename meets a Base that is already there.
    return fake_.Rename(from, to);
  }

 private:
  FakeFileSystem& fake_;
};

// The choice must still succeed, keep the other copy's W1.Dat, and report seeded as false.
TEST(DataFolderCopyTest, ABaseAnotherCopyPutInPlaceMeanwhileIsUsed) {
  FakeFileSystem fake;
  fake.folders = {"/data"};
  fake.files = {{StarterKnowledgePath("/opt/bin/sobesednik") + "/W1.Dat", "one"}};
  RacingFileSystem fs(fake);
  const DataFolderInputs inputs{"/data", "/work", "", "/home", "/opt/bin/sobesednik", ""};
  DataFolder chosen;
  const Status s = ChooseDataFolder(fs, inputs, &chosen);
  EXPECT_TRUE(s.ok()) << s.message();
  EXPECT_FALSE(chosen.seeded);
  EXPECT_EQ(fake.files["/data/Base/W1.Dat"], "the other copy's");
}

// The starter knowledge is placed relative to the executable. On Windows it is "starter" beside
// the .exe; elsewhere it is share/sobesednik/Base, one level above the program's folder, so
// "/b/app/sobesednik" gives "/b/share/sobesednik/Base".
TEST(StarterKnowledgeTest, IsFoundBesideTheProgramWhereverTheTreeLies) {
#ifdef _WIN32
  EXPECT_EQ(StarterKnowledgePath("C:/Program Files/Sobesednik/sobesednik.exe"),
            "C:/Program Files/Sobesednik/starter");
  EXPECT_EQ(StarterKnowledgePath("D:/moved/sobesednik.exe"), "D:/moved/starter");
#else
  EXPECT_EQ(StarterKnowledgePath("/usr/bin/sobesednik"), "/usr/share/sobesednik/Base");
  EXPECT_EQ(StarterKnowledgePath("/home/u/moved/bin/sobesednik"),
            "/home/u/moved/share/sobesednik/Base");
  EXPECT_EQ(StarterKnowledgePath("/b/app/sobesednik"), "/b/share/sobesednik/Base");
#endif
}

// On Windows the user's data folder is Sobesednik in the roaming
// application data, before any variable Linux looks at.
TEST(DataFolderCopyTest, TheUserFolderOnWindowsIsInTheApplicationData) {
  // The home is empty and the sixth input names the roaming folder, and the expected data folder
  // is Sobesednik inside that roaming folder.
  FakeFileSystem fs;
  fs.folders = {
      "C:",     "C:/Users", "C:/Users/u", "C:/Users/u/AppData", "C:/Users/u/AppData/Roaming",
      "C:/work"};
  const std::string starter = StarterKnowledgePath("C:/Program Files/Sobesednik/sobesednik.exe");
  fs.files = {{starter + "/W1.Dat", "one"}};
  const DataFolderInputs inputs{"",
                                "C:/work",
                                "",
                                "",
                                "C:/Program Files/Sobesednik/sobesednik.exe",
                                "C:/Users/u/AppData/Roaming"};
  DataFolder chosen;
  const Status s = ChooseDataFolder(fs, inputs, &chosen);
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(chosen.path, "C:/Users/u/AppData/Roaming/Sobesednik");
  EXPECT_TRUE(chosen.seeded);
  EXPECT_EQ(fs.files["C:/Users/u/AppData/Roaming/Sobesednik/Base/W1.Dat"], "one");
}

#ifdef _WIN32
// Application data redirected to a network share: the folders are made
// below the share's top, which is no folder to make.
TEST(DataFolderCopyTest, TheUserFolderOnANetworkShareIsMadeBelowItsTop) {
  FakeFileSystem fs;
  // The roaming folder exists, and the fake fails any attempt to make "/", the server or the
  // share, so the choice must make only Sobesednik and its Base below them.
  fs.folders = {"//server/profiles", "//server/profiles/u/AppData/Roaming", "C:/work"};
  // What the system cannot make: the top, a server, a share.
  fs.unwritable = {"/", "//server", "//server/profiles"};
  const std::string starter = StarterKnowledgePath("C:/Program Files/Sobesednik/sobesednik.exe");
  fs.files = {{starter + "/W1.Dat", "one"}};
  const DataFolderInputs inputs{"",
                                "C:/work",
                                "",
                                "",
                                "C:/Program Files/Sobesednik/sobesednik.exe",
                                "//server/profiles/u/AppData/Roaming"};
  DataFolder chosen;
  const Status s = ChooseDataFolder(fs, inputs, &chosen);
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(chosen.path, "//server/profiles/u/AppData/Roaming/Sobesednik");
  EXPECT_EQ(fs.files["//server/profiles/u/AppData/Roaming/Sobesednik/Base/W1.Dat"], "one");
}
#endif

#ifdef _WIN32
// Network paths ("\\server\share\d") and "\\?\" paths mean what Windows
// means by them, given with either separator, from a drive or from a share:
// never a folder of that name on the working drive.
TEST(WindowsPathTest, NetworkAndVerbatimPathsMeanWhatWindowsMeans) {
  struct Case {
    std::string base, path, absolute;
  };
  const std::vector<Case> cases = {
      {"C:/work", "\\\\server\\share\\d", "//server/share/d"},
      {"C:/work", "//server/share/d/", "//server/share/d"},
      {"C:/work", "\\\\server\\share", "//server/share"},
      {"C:/work", "//server/share/a/../b/./c", "//server/share/b/c"},
      {"C:/work", "\\\\server\\share\\..\\..\\up", "//server/share/up"},
      {"//server/share/d", "sub\\e", "//server/share/d/sub/e"},
      {"//server/share/d", "..\\..\\..\\x", "//server/share/x"},
      {"//server/share/d", "\\top", "//server/share/top"},
      {"//server/share/d", "D:/local", "D:/local"},
      {"C:/work", "\\\\?\\C:\\long\\.\\name.", "\\\\?\\C:\\long\\.\\name."},
      {"C:/work", "\\\\?\\UNC\\server\\share\\d", "\\\\?\\UNC\\server\\share\\d"},
      {"C:/work", "//?/C:/d", "//?/C:/d"},
      {"\\\\?\\C:\\work", "sub", "\\\\?\\C:\\work/sub"},
      {"C:/work", "sub\\d", "C:/work/sub/d"},
      {"C:/work", "D:\\x\\..\\y", "D:/y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AbsolutePath(c.base, c.path), c.absolute) << c.base << " + " << c.path;
  }
}

// A --data share that is not there is refused with the system's reason, and
// the path it names is the share's.
TEST(WindowsPathTest, AShareThatIsNotThereGivesTheSystemsReason) {
  DataFolderInputs inputs;
  inputs.working_folder = "C:/windows";
  // ".invalid" is a top-level name reserved so that it never resolves, so this server cannot be
  // reached.
  inputs.data_option = "\\\\no-such-server.invalid\\share\\d";
  DataFolder chosen;
  const Status s = ChooseDataFolder(DefaultFileSystem(), inputs, &chosen);
  ASSERT_FALSE(s.ok());
  // Shown as Windows writes it.
  EXPECT_NE(s.message().find("\\\\no-such-server.invalid\\share\\d"), std::string::npos)
      << s.message();
  // No "C:" may appear, which shows the share was not taken as a folder on the working drive.
  EXPECT_EQ(s.message().find("C:"), std::string::npos) << s.message();
}
#endif

// The help and the messages speak of the system the program runs on: its
// user's data folder, and its paths written the way it writes them.
TEST(DataFolderWordsTest, TheHelpAndTheMessagesSpeakOfTheRunningSystem) {
#ifdef _WIN32
  // On each system the help names that system's user folder and never the other system's variable,
  // and the messages show paths with that system's separators.
  const std::string user_folder = "%APPDATA%\\Sobesednik";
  const std::string not_this_system = "XDG_DATA_HOME";
  const std::string home = "C:/Users/u/AppData/Roaming/Sobesednik", working = "C:/work";
  const std::string shown_home = "C:\\Users\\u\\AppData\\Roaming\\Sobesednik";
  const std::string shown_missing = "C:\\work\\missing";
#else
  const std::string user_folder = "$XDG_DATA_HOME/sobesednik (~/.local/share/sobesednik)";
  const std::string not_this_system = "APPDATA";
  const std::string home = "/home/u/.local/share/sobesednik", working = "/work";
  const std::string shown_home = home;
  const std::string shown_missing = "/work/missing";
#endif
  const std::string help = HelpText();
  EXPECT_NE(help.find(user_folder), std::string::npos) << help;
  EXPECT_EQ(help.find(not_this_system), std::string::npos) << help;

  // A seeded start is described in one exact line that ends in "\n".
  EXPECT_EQ(DescribeDataFolder({home, DataFolderReason::kUserFolder, true}),
            "sobesednik: data folder " + shown_home +
                " (the user's data folder); the starter knowledge was copied into it\n");

  FakeFileSystem fs;
  fs.folders = {working};
  // The relative "missing" is resolved from the working folder and shown with the system's
  // separators.
  const DataFolderInputs inputs{"missing", working, "", "", "", ""};
  DataFolder chosen;
  const Status s = ChooseDataFolder(fs, inputs, &chosen);
  EXPECT_EQ(s.message(), "--data: no such folder: " + shown_missing);
}

TEST(ExchangePathTest, ARelativePathKeepsItsMeaningFromTheStartingFolder) {
  struct Case {
    std::string working, data, given, expected;
    bool made;  // the path is made absolute, and written as the system writes paths
  };
  // Here `made` means the path was rewritten from the working folder into an absolute, shown form.
  // "\" in a relative path counts as a separator, so "..\x.dat" from /w/a gives "/w/x.dat".
  // Absolute paths with either separator, and every path when the working and data folders
  // coincide, are left as given.
  const std::vector<Case> cases = {
      {"/w", "/d", "Txt.Dat", "/w/Txt.Dat", true},
      {"/w", "/d", "sub\\x.dat", "/w/sub/x.dat", true},
      {"/w/a", "/d", "..\\x.dat", "/w/x.dat", true},
      {"/w", "/d", "/abs/x.dat", "/abs/x.dat", false},
      {"/w", "/d", "\\abs\\x.dat", "\\abs\\x.dat", false},
      {"/w", "/w", "sub\\x.dat", "sub\\x.dat", false},  // the same folder: left as given
      {"/папка", "/d", "обмен.dat", "/папка/обмен.dat", true},
  };
  for (const Case& c : cases) {
    // The path goes in and comes out in CP1251, so the Cyrillic case checks the round trip through
    // that code page.
    std::string path = Utf8ToCp1251(c.given);
    ASSERT_TRUE(ExchangePathFromDataFolder(c.working, c.data, &path).ok()) << c.given;
    EXPECT_EQ(Cp1251ToUtf8(path), c.made ? ShownPath(c.expected) : c.expected) << c.given;
  }
  std::string path = "x.dat";
  // A working folder with no CP1251 form is refused with a message that names code page 1251, and
  // `path` is left untouched.
  const Status s = ExchangePathFromDataFolder("/家", "/d", &path);
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("code page 1251"), std::string::npos) << s.message();
  EXPECT_EQ(path, "x.dat");
}

}  // namespace
}  // namespace sobesednik
