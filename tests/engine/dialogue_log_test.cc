// The dialogue log's append: a log as the program writes it is streamed into
// the new log with the block after its last entry, and the bytes are those of
// the log loaded, the block added and the whole saved, whatever the log held;
// an old log that cannot be read to its end leaves the log as it was, and
// one replaced while it is read is appended to afresh.
#include "engine/dialogue_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/failing_readers.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_knowledge_folder.h"
#include "text/decode_text.h"
#include "text/rtf_writer.h"

namespace sobesednik {
namespace {

class DialogueLogTest : public ::testing::Test, public FakeKnowledgeFolder {
 protected:
  DialogueLogTest() {
    transcript.Append(Cp("USER:     Привет."));
    transcript.Append(Cp("CPU:     Ясно."));
  }

  // The log as loading it, adding the block's lines and saving the whole
  // made it: the lines the file decodes to, then the block, as RTF.
  std::string LoadedAndSaved(const std::string& old_log) const {
    LineList lines;
    lines.SetText(DecodeText(old_log));
    std::vector<std::string> entries = lines.CopyLines();
    for (const char* line :
         {"", "--------------------------------------------------------------------------------",
          "                      ______________________________",
          "                      Дата - 15.12.2026   |   Время -4:05:06",
          "                      ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
          "//Загружено фраз выученных программой: 0", "USER:     Привет.", "CPU:     Ясно.",
          "====================================================="}) {
      entries.push_back(Cp(line));
    }
    return EncodeRtf(entries);
  }

  Status Append() {
    LineList log, words;
    return AppendLogBlock(folder, clock, transcript, &log, &words);
  }

  FakeClock clock;
  LineList transcript;
};

// A log of entries written by the program's writer, as long as it can be
// without passing `bytes` bytes.
std::string WrittenLog(size_t bytes) {
  const std::string entry = Cp("USER:     Как дела? Всё хорошо.");
  const size_t frame = EncodeRtf(std::vector<std::string>{}).size();
  const size_t each = EncodeRtf({entry}).size() - frame;
  return EncodeRtf(std::vector<std::string>((bytes - frame) / each, entry));
}

TEST_F(DialogueLogTest, TheAppendedLogIsWhatLoadingAndSavingItWouldMake) {
  const std::string header =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}\r\n"
      "\\viewkind4\\uc1\\pard\\f0\\fs20 ";
  std::string near_cap = WrittenLog(kLogHandOnBytes - 4096);
  const struct {
    const char* what;
    std::string log;
  } cases[] = {
      {"empty", ""},
      {"plain text", Cp("строка\r\n\r\nUSER:     Да.\r\n")},
      {"written, no entry", EncodeRtf(std::vector<std::string>{})},
      {"written", EncodeRtf({Cp("старая строка"), "", "a\tb {x} \\y", "\x01\x1b\x7f", "\x98\xff"})},
      {"written, ending in an empty entry (a trailing \\par)", EncodeRtf({"x", ""})},
      {"written, an escaped CR in an entry", header + "a\\'0db\\par\r\n}\r\n"},
      {"written, an escaped LF in an entry", header + "a\\'0ab\\par\r\n}\r\n"},
      {"another writer's RTF, a trailing \\par", "{\\rtf1 Hi\\par}"},
      {"another writer's escapes", header + "\\'E0\\par\r\n}\r\n"},
      {"an escape where the writer writes the byte", header + "\\'41\\par\r\n}\r\n"},
      {"written, cut short", EncodeRtf({"x", "y"}).substr(0, header.size() + 4)},
      {"written, a byte after the ending", EncodeRtf({"x"}) + "\r\n"},
      {"near the size cap", near_cap},
      {"past the size cap: a new log", near_cap + WrittenLog(8192)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PutDefaultKnowledge();
    fs.files.erase(PathOf("Log-2026-12-15.Dornel"));
    fs.files[PathOf("Log.Dornel")] = c.log;
    const std::string expected =
        c.log.size() > kLogHandOnBytes ? LoadedAndSaved("") : LoadedAndSaved(c.log);
    ASSERT_TRUE(Append().ok());
    EXPECT_TRUE(fs.files[PathOf("Log.Dornel")] == expected)
        << fs.files[PathOf("Log.Dornel")].size() << " bytes, not " << expected.size();
    // A second block follows the first as it would have.
    const std::string once = fs.files[PathOf("Log.Dornel")];
    ASSERT_TRUE(Append().ok());
    EXPECT_TRUE(fs.files[PathOf("Log.Dornel")] == LoadedAndSaved(once));
    EXPECT_TRUE(fs.locked.empty());
  }
  // No log: nothing to append to, as a load finds.
  fs.files.erase(PathOf("Log.Dornel"));
  EXPECT_EQ(Append().MessageWithReason(), "Cannot open file Base\\Log.Dornel: no such file");
  EXPECT_EQ(fs.files.count(PathOf("Log.Dornel")), 0u);
}

TEST_F(DialogueLogTest, AnOldLogThatCannotBeReadToItsEndStaysAsItWas) {
  const std::string old_log = WrittenLog(1 << 20);
  fs.files[PathOf("Log.Dornel")] = old_log;
  // The association file reads clean; the read that streams the old log
  // into the new one fails after the first piece.
  FailingReaders failing(fs, 1, 1);
  KnowledgeFolder failing_folder(failing, "root");
  LineList log, words;
  const Status s = AppendLogBlock(failing_folder, clock, transcript, &log, &words);
  EXPECT_EQ(s.MessageWithReason(), "Cannot create file Base\\Log.Dornel: input/output error");
  EXPECT_TRUE(fs.files[PathOf("Log.Dornel")] == old_log);
  EXPECT_TRUE(fs.writes.empty());
  EXPECT_TRUE(fs.locked.empty());
}

// A program that replaces the log while an append reads it (a sync tool, an
// editor saving) keeps its version: the append starts again from it, and
// the block follows it once.
TEST_F(DialogueLogTest, ALogReplacedWhileItIsReadIsAppendedToAfresh) {
  // Replaces the log with the next of `versions` each time it is opened,
  // once the open file holds the version before.
  class Replacing final : public FileSystemWrapper {
   public:
    Replacing(FakeFileSystem& fs, std::string path, std::vector<std::string> versions)
        : FileSystemWrapper(fs), fs_(fs), path_(std::move(path)), versions_(std::move(versions)) {}
    Status OpenToRead(const std::string& path, const ReadLimits& limits,
                      std::unique_ptr<FileReader>* reader) override {
      Status s = inner().OpenToRead(path, limits, reader);
      if (path == path_ && next_ < versions_.size()) fs_.files[path_] = versions_[next_++];
      return s;
    }

   private:
    FakeFileSystem& fs_;
    std::string path_;
    std::vector<std::string> versions_;
    size_t next_ = 0;
  };
  const std::string old_log = WrittenLog(200000);
  const std::string synced = EncodeRtf({Cp("строка с другой машины"), "x"});
  const std::string edited = Cp("правка в редакторе\r\n");
  std::vector<std::string> every_time;
  for (int i = 0; i < 8; ++i) every_time.push_back(EncodeRtf({"version " + std::to_string(i)}));
  const struct {
    const char* what;
    std::vector<std::string> versions;
    std::string expected;  // "" : the append fails and the log is the last version
  } cases[] = {
      {"by the program's form", {synced}, LoadedAndSaved(synced)},
      {"by another form", {edited}, LoadedAndSaved(edited)},
      {"twice, the second time while loaded whole", {edited, synced}, LoadedAndSaved(synced)},
      {"at every reading", every_time, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs.files[PathOf("Log.Dornel")] = old_log;
    Replacing replacing(fs, PathOf("Log.Dornel"), c.versions);
    KnowledgeFolder replacing_folder(replacing, "root");
    LineList log, words;
    const Status s = AppendLogBlock(replacing_folder, clock, transcript, &log, &words);
    if (c.expected.empty()) {
      EXPECT_EQ(s.MessageWithReason(),
                "Cannot create file Base\\Log.Dornel: the file changed while being read");
      EXPECT_TRUE(fs.files[PathOf("Log.Dornel")] == c.versions.back());
    } else {
      ASSERT_TRUE(s.ok()) << s.MessageWithReason();
      EXPECT_TRUE(fs.files[PathOf("Log.Dornel")] == c.expected)
          << fs.files[PathOf("Log.Dornel")].size() << " bytes, not " << c.expected.size();
    }
    EXPECT_TRUE(fs.locked.empty());
  }
}

}  // namespace
}  // namespace sobesednik
