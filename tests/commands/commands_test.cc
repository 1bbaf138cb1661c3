// The commands as a user calls them: forget and its dry run, show and its
// grep, stats, export read back, learn from standard input, usage errors.
#include "commands/commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "commands/progress_bar.h"
#include "tests/commands/commands_fixture.h"
#include "tests/fakes/temp_folder.h"
#include "tests/fakes/test_pipe.h"

namespace sobesednik {
namespace {

class CommandsTest : public CommandsFixture {
 protected:
  // "Привет." is a line of both pools, a key (twice) and an answer at once.
  void PutPrivet() {
    Put("W1.Dat", {"Вопрос?", "Привет."});
    Put("W2.Dat", {"Привет.", "Ясно.", "Привет.", "привет."});
    Put("Words.Dat", {"Привет.^заголовок", "ПРИВЕТ.^Здравствуй.;", "КАК ДЕЛА?^Привет.;Хорошо.;",
                      "ПРИВЕТ.^", "ДРУГОЕ^Привет!;Привет.;", "ПРИВЕТ^Ага.;"});
  }
};

const char kPrivetRemovals[] =
    "W1.Dat\t1\tПривет.\n"
    "W2.Dat\t0\tПривет.\n"
    "W2.Dat\t2\tПривет.\n"
    "Words.Dat\t1\tПРИВЕТ.^Здравствуй.;\n"
    "Words.Dat\t2\tanswer Привет. under КАК ДЕЛА?\n"
    "Words.Dat\t3\tПРИВЕТ.^\n"
    "Words.Dat\t4\tanswer Привет. under ДРУГОЕ\n";

TEST_F(CommandsTest, ForgetRemovesThePhraseEverywhereItWasLearned) {
  PutPrivet();
  ASSERT_EQ(Run({"forget", "привет"}), 0) << err;
  EXPECT_EQ(out, kPrivetRemovals);
  EXPECT_EQ(Lines("W1.Dat"), (std::vector<std::string>{"Вопрос?"}));
  EXPECT_EQ(Lines("W2.Dat"), (std::vector<std::string>{"Ясно.", "привет."}));
  EXPECT_EQ(Lines("Words.Dat"), (std::vector<std::string>{"Привет.^заголовок", "КАК ДЕЛА?^Хорошо.;",
                                                          "ДРУГОЕ^Привет!;", "ПРИВЕТ^Ага.;"}));
  EXPECT_TRUE(fs.locked.empty());

  // Nothing left to forget: nothing is written.
  fs.writes.clear();
  ASSERT_EQ(Run({"forget", "Привет."}), 0) << err;
  EXPECT_EQ(out, "forget: Привет. was not learned\n");
  EXPECT_TRUE(fs.writes.empty());
}

TEST_F(CommandsTest, ForgetDryRunPrintsTheSameAndChangesNothing) {
  PutPrivet();
  const auto before = fs.files;
  // A dry run needs no lock: it works while another copy holds the folder.
  fs.unlockable.insert("root/Base");
  ASSERT_EQ(Run({"forget", "--dry-run", "привет"}), 0) << err;
  EXPECT_EQ(out, std::string(kPrivetRemovals) + "forget: nothing changed (--dry-run)\n");
  EXPECT_EQ(fs.files, before);
  EXPECT_TRUE(fs.writes.empty());

  EXPECT_EQ(Run({"forget", "привет"}), 1);
  EXPECT_EQ(err, std::string(kDataLine) +
                     "Cannot open file Base\\Words.Dat: no such file or directory\n");
  EXPECT_EQ(fs.files, before);
}

TEST_F(CommandsTest, ShowGrepComparesAsTheProgramDoes) {
  Put("W2.Dat", {"Привет, Мир.", "ПРИВЕТСТВУЮ!", "Пока.", "hello World", "ёлка и ЁЖ"});
  ASSERT_EQ(Run({"show", "W2", "--grep", "пРиВеТ"}), 0) << err;
  EXPECT_EQ(out, "0\tПривет, Мир.\n1\tПРИВЕТСТВУЮ!\n");
  // Only Russian letters change case.
  ASSERT_EQ(Run({"show", "w2", "--grep=world"}), 0) << err;
  EXPECT_EQ(out, "");
  ASSERT_EQ(Run({"show", "W2", "--grep", "ЁЛКА И ёж"}), 0) << err;
  EXPECT_EQ(out, "4\tёлка и ЁЖ\n");
  ASSERT_EQ(Run({"show", "Words"}), 0) << err;
  EXPECT_EQ(out, "0\tАссоциации: КЛЮЧ^ответ;\n");
  // A path instead of a short name.
  fs.files["notes.txt"] = "раз\nдва\n";
  ASSERT_EQ(Run({"show", "notes.txt", "--grep", "ДВ"}), 0) << err;
  EXPECT_EQ(out, "1\tдва\n");
}

TEST_F(CommandsTest, StatsDescribesEveryFile) {
  Put("Words.Dat", {"Заголовок", "А^1;2;3;", "Б^1;", "В^", "Г;Д^1;2;"});
  fs.files["root/Base/Pause.Dat"] = "\xEF\xBB\xBFТы здесь?\n";
  fs.files["root/Base/X.Dat"] = "{\\rtf1 Hi\\par}";
  ASSERT_EQ(Run({"stats"}), 0) << err;
  EXPECT_NE(out.find("Pause.Dat      text, UTF-8 with BOM"), std::string::npos) << out;
  EXPECT_NE(out.find("X.Dat          RTF"), std::string::npos) << out;
  EXPECT_NE(out.find("Log.Dornel     empty"), std::string::npos) << out;
  EXPECT_NE(out.find("Загружено фраз выученных программой: 4\n"), std::string::npos) << out;
  // Answers are counted after the key separator; ties keep the file's order.
  EXPECT_NE(out.find("       3  А\n       2  Г;Д\n       1  Б\n"), std::string::npos) << out;

  fs.files.erase("root/Base/X.Dat");
  EXPECT_EQ(Run({"stats"}), 1);
  EXPECT_EQ(err, std::string(kDataLine) + "Cannot open file Base\\X.Dat: no such file\n");
}

TEST_F(CommandsTest, LearnReadsStandardInputForDash) {
  TestPipe pipe;
  ASSERT_TRUE(pipe.Write("привет\nкак дела?\n"));
  pipe.CloseWriteEnd();
  const int code = Run({"learn", "-"}, pipe.read_end());
  ASSERT_EQ(code, 0) << err;
  EXPECT_EQ(
      out, "learn: 2 lines read; phrases added: 0 to W1, 1 to W2; 1 keys added; 0 answers added\n");
  EXPECT_EQ(Lines("W2.Dat"), (std::vector<std::string>{"Ясно.", "Как дела?"}));
}

TEST_F(CommandsTest, UsageErrorsExit2AndChangeNothing) {
  const std::vector<std::vector<std::string>> calls = {
      {"learn"},
      {"learn", "-", "-"},
      {"learn", "--bogus", "a.txt"},
      {"show"},
      {"show", "W1", "W2"},
      {"show", "W1", "--grep"},
      {"stats", "extra"},
      {"forget"},
      {"forget", "a", "b"},
      {"forget", "日本"},
      {"forget", "--dry-run", "--dry-run", "a"},
      {"export"},
  };
  const auto before = fs.files;
  for (const auto& call : calls) {
    EXPECT_EQ(Run(call), 2) << call.front() << " " << call.size();
    EXPECT_NE(err.find("Usage: sobesednik " + call.front()), std::string::npos) << err;
  }
  EXPECT_EQ(fs.files, before);
  EXPECT_TRUE(fs.writes.empty());
  EXPECT_EQ(Run({"learn", "--help"}), 0);
  EXPECT_EQ(out.rfind("Usage: sobesednik learn", 0), 0u);
}

TEST_F(CommandsTest, LearnFailsOnATextItCannotReadAndChangesNothing) {
  fs.files["a.txt"] = "раз\nдва\n";
  const auto before = fs.files;
  EXPECT_EQ(Run({"learn", "a.txt", "missing.txt"}), 1);
  EXPECT_EQ(err, "Cannot open file missing.txt: no such file\n");
  EXPECT_EQ(fs.files, before);
  EXPECT_TRUE(fs.writes.empty());
}

TEST(ProgressLineTest, ShowsLinesRateAndTimeLeft) {
  EXPECT_EQ(ProgressLine(4000, 10000, 2000),
            "\r[########------------]  4000/10000 lines  2000 lines/s  0:03 left\x1b[K");
  // Before anything is done there is no rate to tell.
  EXPECT_EQ(ProgressLine(0, 10000, 0), "\r[--------------------]  0/10000 lines\x1b[K");
  EXPECT_EQ(ProgressLine(100, 100000, 1000).rfind("\r[--------------------]  100/100000 lines", 0),
            0u);
  EXPECT_NE(ProgressLine(100, 100000, 1000).find("16:39 left"), std::string::npos);
}

// Every command that saves removes, at its start and under the lock, the
// temporary files that killed saves left in the folder, and nothing else.
TEST_F(CommandsTest, LearnAndForgetRemoveTheLeftoversOfKilledSaves) {
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"forget", "привет"},
        std::vector<std::string>{"learn", "root/text.txt"}}) {
    SCOPED_TRACE(command[0]);
    PutPrivet();
    fs.files["root/text.txt"] = "раз\nдва\n";
    fs.files["root/Base/W2.Dat.tmp.k3j9x0a1b2c3"] = "left by a kill";
    fs.files["root/Base/Log.Dornel.tmp.812.0"] = "left by a kill";
    fs.files["root/Base/notes.tmp"] = "the owner's";
    ASSERT_EQ(Run(command), 0) << err;
    EXPECT_EQ(fs.files.count("root/Base/W2.Dat.tmp.k3j9x0a1b2c3"), 0u);
    EXPECT_EQ(fs.files.count("root/Base/Log.Dornel.tmp.812.0"), 0u);
    EXPECT_EQ(fs.files.count("root/Base/notes.tmp"), 1u);
    EXPECT_TRUE(fs.locked.empty());
  }
}

// Whether `text` holds anything that can drive a terminal: a C0 control
// other than the line feed and the tab, DEL, or a C1 control in UTF-8.
bool DrivesTheTerminal(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F) return true;
    if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      return true;
    }
  }
  return false;
}

// Control characters in the files and in the arguments never reach the
// terminal: every string the commands print, from an entry to an argument
// echoed in a message, shows each as U+FFFD. (In a file U+0098 is the CP1251
// byte 0x98, which decodes to that C1 control.)
TEST_F(CommandsTest, ControlCharactersInFilesAndArgumentsArePrintedAsTheStandIn) {
  const std::string r = "\uFFFD";
  // A file holds no C1 but U+0098 (CP1251 has no byte for the others) and
  // no CR inside an entry (a plain text's CR ends a line).
  const struct {
    const char* what;
    std::string control;
    std::string shown;
    bool in_files;
  } cases[] = {
      {"NUL", std::string(1, '\0'), r, true},
      {"ESC and BEL", "\x1b]0;T\x07", r + "]0;T" + r, true},
      {"CSI", "\x1b[2J", r + "[2J", true},
      {"C1 U+0098", "\xc2\x98", r, true},
      {"DEL", "\x7f", r, true},
      {"C1 CSI", "\xc2\x9b", r, false},
      {"CR", "\r", r, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.in_files) {
      Put("W1.Dat", {"до" + c.control + "после"});
      Put("W2.Dat", {"Ясно."});
      Put("Words.Dat", {"H", "ПРИВЕТ.^Здрав" + c.control + "ствуй.;"});
      ASSERT_EQ(Run({"show", "W1"}), 0) << err;
      EXPECT_EQ(out, "0\tдо" + c.shown + "после\n");
      ASSERT_EQ(Run({"show", "W1", "--grep", "после"}), 0) << err;
      EXPECT_EQ(out, "0\tдо" + c.shown + "после\n");
      ASSERT_EQ(Run({"stats"}), 0) << err;
      EXPECT_NE(out.find("  ПРИВЕТ.\n"), std::string::npos) << out;
      EXPECT_FALSE(DrivesTheTerminal(out)) << out;
      ASSERT_EQ(Run({"forget", "--dry-run", "привет"}), 0) << err;
      EXPECT_EQ(out, "Words.Dat\t1\tПРИВЕТ.^Здрав" + c.shown +
                         "ствуй.;\nforget: nothing changed (--dry-run)\n");
      // The stats list a key as it stands in the file.
      Put("Words.Dat", {"H", "КЛЮЧ" + c.control + "^1;"});
      ASSERT_EQ(Run({"stats"}), 0) << err;
      EXPECT_NE(out.find("       1  КЛЮЧ" + c.shown + "\n"), std::string::npos) << out;
    }

    // Arguments echoed in messages: a text's path, an unknown option, a
    // phrase that was not learned, the data folder.
    EXPECT_EQ(Run({"learn", "/x" + c.control}), 1);
    EXPECT_EQ(err, "Cannot open file /x" + c.shown + ": no such file\n");
    EXPECT_EQ(Run({"show", "--bogus" + c.control, "W1"}), 2);
    EXPECT_EQ(err.substr(0, err.find('\n') + 1),
              "sobesednik show: unknown option: --bogus" + c.shown + "\n");
    EXPECT_EQ(Run({"forget", "нет" + c.control}), 0) << err;
    EXPECT_FALSE(DrivesTheTerminal(out)) << out;
    std::string data_err;
    CommandIo io{.fs = fs,
                 .in_fd = -1,
                 .out = [](std::string_view) {},
                 .err = [&data_err](std::string_view text) { data_err += text; },
                 .progress = nullptr,
                 .err_is_terminal = false,
                 .stop_requested = nullptr,
                 .handle_interrupts = false,
                 .choose_folder = nullptr};
    EXPECT_EQ(RunCommand("stats", {"--data", "dir" + c.control}, io), 1);
    EXPECT_EQ(data_err.substr(0, data_err.find('\n') + 1),
              "sobesednik: data folder dir" + c.shown + " (given with --data)\n");
    EXPECT_FALSE(DrivesTheTerminal(data_err)) << data_err;
  }
}

// A command that waits for the lock in vain says that the folder is busy.
TEST_F(CommandsTest, ALockTimeOutSaysTheKnowledgeFolderIsBusy) {
  fs.files["a.txt"] = "раз\nдва\n";
  fs.locked.insert("root/Base");
  EXPECT_EQ(Run({"learn", "a.txt"}), 1);
  EXPECT_NE(err.find("the knowledge folder is busy\n"), std::string::npos) << err;
  EXPECT_EQ(Run({"forget", "раз"}), 1);
  EXPECT_NE(err.find("the knowledge folder is busy\n"), std::string::npos) << err;
  fs.locked.clear();
}

TEST(ExportTest, ExportedFilesReadBackAsTheSameEntries) {
  const char* source = std::getenv("SOBESEDNIK_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  TempFolder data, back;
  std::filesystem::copy(std::string(source) + "/Base", data / "Base");
  FileSystem& system = DefaultFileSystem();
  // Learned files are RTF; the log holds an empty entry and a last one.
  data.Write("dialogue.txt", "привет\nкак дела?\nа у тебя; ^ {\\rtf}\n");
  data.Write("Base/Log.Dornel", Cp("строка\r\n\r\nUSER:     Да.\r\n"));
  std::string err;
  CommandIo io{.fs = system,
               .in_fd = -1,
               .out = [](std::string_view) {},
               .err = [&err](std::string_view text) { err += text; },
               .progress = nullptr,
               .err_is_terminal = false,
               .stop_requested = nullptr,
               .handle_interrupts = false,
               .choose_folder = nullptr};
  ASSERT_EQ(RunCommand("learn", {data / "dialogue.txt", "--data", data.path()}, io), 0);
  ASSERT_EQ(RunCommand("export", {back / "Base", "--data", data.path()}, io), 0);
  // Each command names its data folder, and says nothing else.
  const std::string data_line = "sobesednik: data folder " + data.path() + " (given with --data)\n";
  EXPECT_EQ(err, data_line + data_line);

  const KnowledgeFolder original(system, data.path()), exported(system, back.path());
  for (const char* name :
       {"Base\\Words.Dat", "Base\\W1.Dat", "Base\\W2.Dat", "Base\\Povtor.Dat", "Base\\X.Dat",
        "Base\\BigString.Dat", "Base\\Pause.Dat", "Base\\Log.Dornel"}) {
    LineList want, got;
    ASSERT_TRUE(original.Load(name, &want).ok()) << name;
    ASSERT_TRUE(exported.Load(name, &got).ok()) << name;
    EXPECT_EQ(got.lines(), want.lines()) << name;
  }
  // Plain UTF-8 text, one entry a line.
  EXPECT_EQ(back.Read("Base/Log.Dornel"), "строка\n\nUSER:     Да.\n");
}

}  // namespace
}  // namespace sobesednik
