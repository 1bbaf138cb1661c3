// The commands as a user calls them: forget and its dry run, show and its
// grep, stats, export read back and its hostile targets, learn from standard
// input (one that never ends, one that fails), usage errors.
#include "commands/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "commands/progress_bar.h"
#include "learning/dialogue_text.h"
#include "tests/commands/commands_fixture.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/temp_folder.h"
#include "tests/fakes/test_pipe.h"
#include "text/ascii_case.h"

namespace sobesednik {
namespace {

class CommandsTest : public CommandsFixture {
 protected:
  // "Привет." is a line of both pools, a key (twice) and an answer at once,
  // in more than one letter case.
  void PutPrivet() {
    Put("W1.Dat", {"Вопрос?", "Привет."});
    Put("W2.Dat", {"Привет.", "Ясно.", "ПриВет.", "привет.", "Привет!"});
    Put("Words.Dat", {"Привет.^заголовок", "ПРИВЕТ.^Здравствуй.;", "КАК ДЕЛА?^привет.;Хорошо.;",
                      "ПРИВЕТ.^", "ДРУГОЕ^Привет!;Привет.;", "ПРИВЕТ^Ага.;"});
  }
};

const char kPrivetRemovals[] =
    "W1.Dat\t1\tПривет.\n"
    "W2.Dat\t0\tПривет.\n"
    "W2.Dat\t2\tПриВет.\n"
    "W2.Dat\t3\tпривет.\n"
    "Words.Dat\t1\tПРИВЕТ.^Здравствуй.;\n"
    "Words.Dat\t2\tanswer привет. under КАК ДЕЛА?\n"
    "Words.Dat\t3\tПРИВЕТ.^\n"
    "Words.Dat\t4\tanswer Привет. under ДРУГОЕ\n";

TEST_F(CommandsTest, ForgetRemovesThePhraseEverywhereItWasLearned) {
  PutPrivet();
  ASSERT_EQ(Run({"forget", "привет"}), 0) << err;
  EXPECT_EQ(out, kPrivetRemovals);
  EXPECT_EQ(Lines("W1.Dat"), (std::vector<std::string>{"Вопрос?"}));
  EXPECT_EQ(Lines("W2.Dat"), (std::vector<std::string>{"Ясно.", "Привет!"}));
  EXPECT_EQ(Lines("Words.Dat"), (std::vector<std::string>{"Привет.^заголовок", "КАК ДЕЛА?^Хорошо.;",
                                                          "ДРУГОЕ^Привет!;", "ПРИВЕТ^Ага.;"}));
  EXPECT_TRUE(fs.locked.empty());

  // Nothing left to forget: nothing is written.
  fs.writes.clear();
  ASSERT_EQ(Run({"forget", "Привет."}), 0) << err;
  EXPECT_EQ(out, "forget: Привет. was not learned\n");
  EXPECT_TRUE(fs.writes.empty());
}

// forget finds what show --grep finds: Russian letters in any case, Latin
// letters as they are.
TEST_F(CommandsTest, ForgetComparesAsShowGrepDoes) {
  Put("W2.Dat", {"Ясно.", "Мастер и Маргарита.", "Hello."});
  Put("Words.Dat", {"Ассоциации", "МАСТЕР И МАРГАРИТА.^Роман.;", "КНИГА?^Мастер и Маргарита.;"});
  ASSERT_EQ(Run({"show", "W2", "--grep", "мастер и маргарита"}), 0) << err;
  EXPECT_EQ(out, "1\tМастер и Маргарита.\n");
  ASSERT_EQ(Run({"forget", "мастер и маргарита"}), 0) << err;
  EXPECT_EQ(out,
            "W2.Dat\t1\tМастер и Маргарита.\n"
            "Words.Dat\t1\tМАСТЕР И МАРГАРИТА.^Роман.;\n"
            "Words.Dat\t2\tanswer Мастер и Маргарита. under КНИГА?\n");
  EXPECT_EQ(Lines("W2.Dat"), (std::vector<std::string>{"Ясно.", "Hello."}));
  EXPECT_EQ(Lines("Words.Dat"), (std::vector<std::string>{"Ассоциации", "КНИГА?^"}));

  ASSERT_EQ(Run({"forget", "hello"}), 0) << err;
  EXPECT_EQ(out, "forget: hello. was not learned\n");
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

// A UTF-8 text with a stray byte is learned as UTF-8, and standard error
// says where the byte was.
TEST_F(CommandsTest, LearnDropsTheStrayBytesOfAUtf8TextAndSaysWhere) {
  fs.files["chat.txt"] = "привет, как твои дела?\nвсё хорошо, спасибо\xFF!\n";
  ASSERT_EQ(Run({"learn", "chat.txt"}), 0) << err;
  EXPECT_EQ(err,
            "chat.txt: line 2 is not UTF-8; its bad bytes were dropped\n" + std::string(kDataLine));
  EXPECT_EQ(Lines("Words.Dat").back(), "ВСЁ ХОРОШО, СПАСИБО!^");
}

// A batch whose pools were saved but not its association file counts what
// the pools gained in the summary, and no key.
TEST_F(CommandsTest, LearnSummaryAfterAPartialSaveCountsTheFilesSaved) {
  fs.files["a.txt"] = "привет\nкак дела?\n";
  fs.unwritable.insert(PathOf("Words.Dat"));
  EXPECT_EQ(Run({"learn", "a.txt"}), 1);
  EXPECT_EQ(
      out, "learn: 2 lines read; phrases added: 0 to W1, 1 to W2; 0 keys added; 0 answers added\n");
  EXPECT_EQ(Lines("W2.Dat"), (std::vector<std::string>{"Ясно.", "Как дела?"}));
}

// A phrase said over and over without end punctuation adds a key line each
// time. Once a batch would make a file larger than the program reads back,
// learn stops there with exit 1 and says what to do; the batches before it
// stay saved.
TEST_F(CommandsTest, LearnStopsWhereAFileWouldGrowPastWhatTheProgramReads) {
  knowledge_limits = ReadLimits{64 << 10, "64 KiB", false, true};
  fs.files["a.txt"] = "привет\nкак дела?\n";
  ASSERT_EQ(Run({"learn", "a.txt"}), 0) << err;
  const auto after_the_file = fs.files;
  const std::string learned_from_the_file = out;
  PutDefaultKnowledge();

  std::string repeated;
  for (int i = 0; i < 10000; ++i) repeated += "ок\n";
  size_t given = 0;
  const ReadBytes input = [&](char* buffer, size_t size) {
    size = std::min(size, repeated.size() - given);
    std::copy_n(repeated.data() + given, size, buffer);
    given += size;
    return static_cast<long>(size);
  };
  EXPECT_EQ(Run({"learn", "a.txt", "-"}, input), 1);
  EXPECT_EQ(err, std::string(kDataLine) +
                     "Cannot create file Base\\Words.Dat: the file would be larger than 64 KiB\n"
                     "learn: stopped: Base\\Words.Dat cannot grow past 64 KiB, the largest file "
                     "the program can read back; what was learned before is saved. Make room by "
                     "removing a phrase learned too often: sobesednik forget --data DIR PHRASE\n");
  EXPECT_EQ(fs.files, after_the_file);
  EXPECT_EQ(out.substr(out.find(';')),
            learned_from_the_file.substr(learned_from_the_file.find(';')));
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

// Every file is read before anything is learned, those after standard input
// too, which is then not read at all.
TEST_F(CommandsTest, LearnFailsOnATextItCannotReadAndChangesNothing) {
  fs.files["a.txt"] = "раз\nдва\n";
  const auto before = fs.files;
  bool input_read = false;
  const ReadBytes input = [&](char* buffer, size_t size) {
    const std::string_view text = input_read ? "" : "три\nчетыре\n";
    input_read = true;
    std::memcpy(buffer, text.data(), std::min(size, text.size()));
    return static_cast<long>(std::min(size, text.size()));
  };
  for (const std::vector<std::string>& call :
       {std::vector<std::string>{"learn", "a.txt", "missing.txt"},
        std::vector<std::string>{"learn", "a.txt", "-", "missing.txt"}}) {
    EXPECT_EQ(Run(call, input), 1);
    EXPECT_EQ(err, "Cannot open file missing.txt: no such file\n");
    EXPECT_EQ(fs.files, before);
    EXPECT_TRUE(fs.writes.empty());
  }
  EXPECT_FALSE(input_read);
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
                 .read_input = nullptr,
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
               .read_input = nullptr,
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
    EXPECT_EQ(got.CopyLines(), want.CopyLines()) << name;
  }
  // Plain UTF-8 text, one entry a line.
  EXPECT_EQ(back.Read("Base/Log.Dornel"), "строка\n\nUSER:     Да.\n");
}

// While another copy learns on the folder it holds the lock: export waits
// for it on the clock, then says the folder is busy and writes nothing.
TEST(ExportTest, WaitsForTheLockThenSaysTheFolderIsBusy) {
  const char* source = std::getenv("SOBESEDNIK_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  TempFolder data, back;
  std::filesystem::copy(std::string(source) + "/Base", data / "Base");
  FakeClock clock;
  const std::unique_ptr<FileSystem> system = NewSystemFileSystem(clock);
  std::unique_ptr<FileLock> learning;
  ASSERT_TRUE(system->LockFolder(data / "Base", std::chrono::milliseconds(0), &learning).ok());
  std::string err;
  CommandIo io{.fs = *system,
               .read_input = nullptr,
               .out = [](std::string_view) {},
               .err = [&err](std::string_view text) { err += text; },
               .progress = nullptr,
               .err_is_terminal = false,
               .stop_requested = nullptr,
               .handle_interrupts = false,
               .choose_folder = nullptr};
  EXPECT_EQ(RunCommand("export", {back / "out", "--data", data.path()}, io), 1);
  EXPECT_EQ(err, "sobesednik: data folder " + data.path() +
                     " (given with --data)\n"
                     "Cannot open file Base\\Words.Dat: the knowledge folder is busy\n");
  EXPECT_GE(clock.slept, KnowledgeFolder::kLockWait);
  EXPECT_FALSE(std::filesystem::exists(back / "out"));
}

// The fake file system as the operating system's paths reach it: "." parts,
// doubled and trailing slashes and ".." taken out, symbolic links to folders
// followed, letter case folded where `folds_case`; and a write or a rename
// made to fail when it is the `fail_write_at`th or `fail_rename_at`th (from
// 1) of the test.
class HostileFileSystem final : public FileSystemWrapper {
 public:
  explicit HostileFileSystem(FakeFileSystem& fake) : FileSystemWrapper(fake), fake_(fake) {}

  std::map<std::string, std::string> links;  // a link's path: the folder it reaches
  bool folds_case = false;
  int fail_write_at = 0, fail_rename_at = 0;

  Status ReadFile(const std::string& path, const ReadLimits& limits, FileBytes* contents) override {
    return inner().ReadFile(Canonical(path), limits, contents);
  }
  Status OpenToRead(const std::string& path, const ReadLimits& limits,
                    std::unique_ptr<FileReader>* reader) override {
    return inner().OpenToRead(Canonical(path), limits, reader);
  }
  Status Stat(const std::string& path, FileStat* stat) override {
    return inner().Stat(Canonical(path), stat);
  }
  Status ReplaceFileBytes(const std::string& path, std::string_view contents) override {
    if (++writes_ == fail_write_at) return Status::IoError("cannot write " + path, "disk full");
    return inner().ReplaceFileBytes(Canonical(path), contents);
  }
  Status ListFolder(const std::string& path, std::vector<std::string>* names) override {
    return inner().ListFolder(Canonical(path), names);
  }
  Status RemoveFile(const std::string& path) override {
    return inner().RemoveFile(Canonical(path));
  }
  Status RemoveFolder(const std::string& path) override {
    return inner().RemoveFolder(Canonical(path));
  }
  Status LockFolder(const std::string& path, std::chrono::milliseconds timeout,
                    std::unique_ptr<FileLock>* lock) override {
    return inner().LockFolder(Canonical(path), timeout, lock);
  }
  Status CreateFolder(const std::string& path) override {
    return inner().CreateFolder(Canonical(path));
  }
  Status Rename(const std::string& from, const std::string& to) override {
    if (++renames_ == fail_rename_at) return Status::IoError("cannot rename " + from, "I/O error");
    return inner().Rename(Canonical(from), Canonical(to));
  }

 private:
  std::string Canonical(const std::string& path) const {
    std::vector<std::string> parts;
    for (size_t at = 0; at <= path.size();) {
      const size_t slash = std::min(path.find('/', at), path.size());
      const std::string part = path.substr(at, slash - at);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      at = slash + 1;
    }
    std::string canonical;
    for (const std::string& part : parts) {
      std::string next = canonical.empty() ? part : canonical + "/" + part;
      if (auto link = links.find(next); link != links.end()) {
        next = link->second;
      } else if (folds_case && !canonical.empty()) {
        std::vector<std::string> names;
        if (fake_.ListFolder(canonical, &names).ok()) {
          for (const std::string& name : names) {
            if (EqualIgnoringAsciiCase(name, part)) next = canonical + "/" + name;
          }
        }
      }
      canonical = std::move(next);
    }
    return canonical;
  }

  FakeFileSystem& fake_;
  int writes_ = 0, renames_ = 0;
};

// `export` into places it must not write, or may only as asked: every
// refusal and failure says why, exits 1 and leaves every file and folder as
// it was; what succeeds leaves the eight files and nothing else.
TEST_F(CommandsTest, ExportRefusesHostileTargetsAndLeavesNothingPartial) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::function<void(FakeFileSystem&, HostileFileSystem&)> set_up;
    int code;
    std::string err;  // after the data folder's line
  };
  const auto none = [](FakeFileSystem&, HostileFileSystem&) {};
  const Case cases[] = {
      {"the knowledge folder",
       {"root/Base"},
       none,
       1,
       "Cannot export into root/Base: it is the knowledge folder\n"},
      {"the knowledge folder spelled with dots and slashes",
       {"./root//Base/"},
       none,
       1,
       "Cannot export into ./root//Base/: it is the knowledge folder\n"},
      {"the knowledge folder reached through another",
       {"root/../root/Base/."},
       none,
       1,
       "Cannot export into root/../root/Base/.: it is the knowledge folder\n"},
      {"a symbolic link to the knowledge folder",
       {"mirror"},
       [](FakeFileSystem&, HostileFileSystem& h) { h.links["mirror"] = "root/Base"; },
       1,
       "Cannot export into mirror: it is the knowledge folder\n"},
      {"another letter case where the file system folds it",
       {"root/BASE"},
       [](FakeFileSystem&, HostileFileSystem& h) { h.folds_case = true; },
       1,
       "Cannot export into root/BASE: it is the knowledge folder\n"},
      {"a file where the folder should be",
       {"out"},
       [](FakeFileSystem& f, HostileFileSystem&) { f.files["out"] = "notes"; },
       1,
       "Cannot export into out: not a folder\n"},
      {"a folder that holds a file of a name the export writes",
       {"out"},
       [](FakeFileSystem& f, HostileFileSystem&) { f.files["out/W2.Dat"] = "mine"; },
       1,
       "Cannot export into out: it holds W2.Dat already (--force replaces it)\n"},
      {"the same name in another letter case",
       {"out"},
       [](FakeFileSystem& f, HostileFileSystem&) { f.files["out/w2.dat"] = "mine"; },
       1,
       "Cannot export into out: it holds w2.dat already (--force replaces it)\n"},
      {"--force and a folder of a name the export writes",
       {"out", "--force"},
       [](FakeFileSystem& f, HostileFileSystem&) {
         f.folders.insert({"out", "out/W1.Dat"});
       },
       1,
       "Cannot export into out: W1.Dat in it is not a file\n"},
      {"the knowledge folder busy with another copy's learning",
       {"out"},
       [](FakeFileSystem& f, HostileFileSystem&) { f.locked.insert("root/Base"); },
       1,
       "Cannot open file Base\\Words.Dat: the knowledge folder is busy\n"},
      {"a new folder that cannot take the third file",
       {"new/out"},
       [](FakeFileSystem&, HostileFileSystem& h) { h.fail_write_at = 3; },
       1,
       "Cannot create file new/out/W2.Dat: disk full\n"},
      {"--force, and a file that cannot be put in place after two were",
       {"out", "--force"},
       [](FakeFileSystem& f, HostileFileSystem& h) {
         f.files["out/Words.Dat"] = "old words";
         f.files["out/W1.Dat"] = "old questions";
         f.files["out/notes.txt"] = "the owner's";
         // Words.Dat set aside and put in place, W1.Dat set aside, then its
         // new file fails.
         h.fail_rename_at = 4;
       },
       1,
       "Cannot create file out/W1.Dat: I/O error\n"},
      {"--force replaces the files of those names and nothing else",
       {"out", "--force"},
       [](FakeFileSystem& f, HostileFileSystem&) {
         f.files["out/W2.Dat"] = "mine";
         f.files["out/notes.txt"] = "the owner's";
       },
       0,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs.files.clear();
    fs.folders.clear();
    fs.locked.clear();
    PutDefaultKnowledge();
    HostileFileSystem hostile(fs);
    c.set_up(fs, hostile);
    const auto files = fs.files;
    const auto folders = fs.folders;
    command_fs = &hostile;
    std::vector<std::string> args = {"export"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(Run(args), c.code);
    command_fs = nullptr;
    EXPECT_EQ(err, std::string(kDataLine) + c.err);
    if (c.code != 0) {
      EXPECT_EQ(fs.files, files);
      EXPECT_EQ(fs.folders, folders);
      continue;
    }
    EXPECT_EQ(out, "export: 8 files written to out\n");
    // The eight files, the owner's file, and no temporary one.
    std::vector<std::string> names;
    ASSERT_TRUE(fs.ListFolder("out", &names).ok());
    EXPECT_EQ(names,
              (std::vector<std::string>{"BigString.Dat", "Log.Dornel", "Pause.Dat", "Povtor.Dat",
                                        "W1.Dat", "W2.Dat", "Words.Dat", "X.Dat", "notes.txt"}));
    EXPECT_EQ(fs.files["out/notes.txt"], "the owner's");
    EXPECT_EQ(fs.files["out/W2.Dat"], "Ясно.\n");
    EXPECT_TRUE(fs.locked.empty());
  }
}

// An export killed at any write, rename or removal leaves names that the
// next export recognises: before it writes, the folder is again one whole
// state, the old files or the new, and after it the new export's files are
// there and nothing else of the exports. --force puts W2.Dat in the place
// of w2.dat.
TEST_F(CommandsTest, AnExportKilledAtAnyStepIsMadeWholeByTheNext) {
  // Every change after the first `alive` fails, as if the process had been
  // killed there; with `alive` at -1, only saves fail, from the first.
  class Killed final : public FileSystemWrapper {
   public:
    Killed(FileSystem& inner, int alive) : FileSystemWrapper(inner), alive_(alive) {}
    Status ReplaceFileBytes(const std::string& path, std::string_view contents) override {
      if (alive_ < 0 || !Alive()) return Dead();
      return inner().ReplaceFileBytes(path, contents);
    }
    Status Rename(const std::string& from, const std::string& to) override {
      return Alive() ? inner().Rename(from, to) : Dead();
    }
    Status RemoveFile(const std::string& path) override {
      return Alive() ? inner().RemoveFile(path) : Dead();
    }
    bool killed() const { return killed_; }

   private:
    bool Alive() {
      if (alive_ < 0) return true;
      if (changes_++ < alive_) return true;
      killed_ = true;
      return false;
    }
    static Status Dead() { return Status::IoError("killed", "killed"); }
    int alive_;
    int changes_ = 0;
    bool killed_ = false;
  };
  const std::vector<std::string> kNames = {"BigString.Dat", "Log.Dornel", "Pause.Dat", "Povtor.Dat",
                                           "W1.Dat",        "W2.Dat",     "Words.Dat", "X.Dat"};
  // The export's files in out, by name; fails the test on any other name.
  const auto exported = [&](const std::string& what) {
    std::map<std::string, std::string> held;
    std::vector<std::string> names;
    EXPECT_TRUE(fs.ListFolder("out", &names).ok()) << what;
    for (const std::string& name : names) {
      if (name == "notes.txt") continue;
      EXPECT_TRUE(std::find(kNames.begin(), kNames.end(), name) != kNames.end() || name == "w2.dat")
          << what << ": " << name;
      held[name] = fs.files["out/" + name];
    }
    return held;
  };
  for (const bool force : {false, true}) {
    std::map<std::string, std::string> old_files, new_files;
    for (int alive = 0;; ++alive) {
      const std::string what =
          (force ? "--force, killed after " : "killed after ") + std::to_string(alive) + " changes";
      SCOPED_TRACE(what);
      fs.files.clear();
      fs.folders.clear();
      PutDefaultKnowledge();
      fs.folders.insert("out");
      fs.files["out/notes.txt"] = "the owner's";
      if (force) {
        for (const std::string& name : kNames) fs.files["out/" + name] = "old " + name;
        // Held in another letter case: the new file takes its place.
        fs.files.erase("out/W2.Dat");
        fs.files["out/w2.dat"] = "old w2";
      }
      old_files = exported("before");
      fs.files[PathOf("W2.Dat")] = Cp("Новое.\r\n");
      std::vector<std::string> args = {"export", "out"};
      if (force) args.push_back("--force");
      Killed killed(fs, alive);
      command_fs = &killed;
      const int code = Run(args);
      command_fs = nullptr;
      if (!killed.killed()) {
        // The export ran to its end: every step has been killed once.
        EXPECT_EQ(code, 0) << err;
        EXPECT_GE(alive, 18);
        break;
      }
      // A save killed part-way leaves its temporary file.
      fs.files["out/W1.Dat.export-new.tmp.abcdef012345"] = "half a file";
      // The next export settles the folder, then its first save is killed.
      Killed at_save(fs, -1);
      command_fs = &at_save;
      EXPECT_EQ(Run(args), 1);
      command_fs = nullptr;
      const std::map<std::string, std::string> settled = exported("settled");
      if (new_files.empty() && settled != old_files) new_files = settled;
      EXPECT_TRUE(settled == old_files || settled == new_files);
      EXPECT_EQ(fs.files["out/notes.txt"], "the owner's");
      // And the export after it writes the files.
      ASSERT_EQ(Run(args), force || settled == old_files ? 0 : 1) << err;
      if (!force || settled == old_files) {
        const std::map<std::string, std::string> done = exported("done");
        EXPECT_EQ(done.size(), kNames.size());
        EXPECT_EQ(done.count("w2.dat"), 0u);
        EXPECT_EQ(done.at("W2.Dat"), "Новое.\n");
      }
    }
    // The new files were seen, whole, after a kill between the renames.
    EXPECT_EQ(new_files.size(), kNames.size()) << force;
  }
}

// Ctrl+C while the new files are written takes them away again.
TEST_F(CommandsTest, CtrlCWhileAnExportWritesLeavesTheFolderAsItWas) {
  fs.folders.insert("out");
  fs.files["out/W2.Dat"] = "old";
  const auto before = fs.files;
  int asked = 0;
  stop_requested = [&] { return ++asked == 3; };
  EXPECT_EQ(Run({"export", "out", "--force"}), 130);
  EXPECT_EQ(err, std::string(kDataLine) + "export: stopped by Ctrl+C; out is as it was\n");
  EXPECT_EQ(fs.files, before);
  stop_requested = nullptr;
}

// Standard input that never ends is read and learned a block at a time,
// each batch saved as it is learned; Ctrl+C stops it with what was learned
// saved, having read no more than the block it came in.
TEST_F(CommandsTest, LearnFromStandardInputThatNeverEndsStopsAtCtrlC) {
  // Two statements that are their display forms: each is learned into its
  // pool and gets its key once, and the files stop changing.
  const std::string dialogue = "привет.\nпока.\n";
  uint64_t given = 0;
  size_t largest_read = 0;
  const ReadBytes endless = [&](char* buffer, size_t size) {
    largest_read = std::max(largest_read, size);
    size = std::min<size_t>(size, 65536);
    for (size_t i = 0; i < size; ++i) buffer[i] = dialogue[(given + i) % dialogue.size()];
    given += size;
    return static_cast<long>(size);
  };
  constexpr uint64_t kBlocks = 3;
  bool learned_while_reading = false;
  stop_requested = [&] {
    if (given < kBlocks * DialogueStream::kBlockBytes) return false;
    // The first block's phrases were saved while the stream went on.
    const std::vector<std::string> pool = Lines("W2.Dat");
    learned_while_reading = std::find(pool.begin(), pool.end(), "Пока.") != pool.end();
    return true;
  };
  EXPECT_EQ(Run({"learn", "-"}, endless), 130);
  EXPECT_EQ(
      err, std::string(kDataLine) + "learn: stopped by Ctrl+C; what was learned so far is saved\n");
  EXPECT_TRUE(learned_while_reading);
  EXPECT_LE(largest_read, DialogueStream::kBlockBytes);
  EXPECT_LT(given, (kBlocks + 1) * DialogueStream::kBlockBytes);
  // Every line of the blocks read before Ctrl+C, none of the block it came
  // in (whose bytes are fewer than a block's and a line's).
  const double lines_learned = std::stod(out.substr(std::string("learn: ").size()));
  const double bytes_learned = lines_learned * static_cast<double>(dialogue.size()) / 2;
  EXPECT_LE(bytes_learned, static_cast<double>(given)) << out;
  EXPECT_GE(bytes_learned,
            static_cast<double>(given - DialogueStream::kBlockBytes - dialogue.size()))
      << out;
  EXPECT_NE(out.find("phrases added: 0 to W1, 2 to W2; 2 keys added; 1 answers added"),
            std::string::npos)
      << out;
  EXPECT_EQ(Lines("W2.Dat"), (std::vector<std::string>{"Ясно.", "Пока.", "Привет."}));
  EXPECT_EQ(Lines("Words.Dat"),
            (std::vector<std::string>{"Ассоциации: КЛЮЧ^ответ;", "ПРИВЕТ.^", "ПОКА.^Привет.;"}));
  EXPECT_TRUE(fs.locked.empty());
}

// A failed read of standard input stops learning with its reason; what was
// learned before it stays saved.
TEST_F(CommandsTest, LearnFromStandardInputKeepsItsBatchesWhenAReadFails) {
  std::string text;
  for (int i = 0; text.size() < DialogueStream::kBlockBytes + 100; ++i) {
    text += "строка " + std::to_string(i) + "\n";
  }
  size_t at = 0;
  const ReadBytes failing = [&](char* buffer, size_t size) -> long {
    if (at == text.size()) {
      errno = EIO;
      return -1;
    }
    size = std::min(size, text.size() - at);
    std::memcpy(buffer, text.data() + at, size);
    at += size;
    return static_cast<long>(size);
  };
  EXPECT_EQ(Run({"learn", "-"}, failing), 1);
  EXPECT_EQ(err,
            std::string(kDataLine) + "Cannot open file (standard input): input/output error\n");
  EXPECT_EQ(Lines("W2.Dat")[1], "Строка 1.");
}

}  // namespace
}  // namespace sobesednik
