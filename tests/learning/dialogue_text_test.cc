// The phrases `learn` takes from a text, whatever its form.
#include "learning/dialogue_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <random>

#include "platform/file_system.h"
#include "tests/fakes/fake_knowledge.h"
#include "tests/fakes/temp_folder.h"
#include "text/rtf_writer.h"

namespace sobesednik {
namespace {

std::vector<std::string> Phrases(std::string_view bytes) {
  std::vector<std::string> utf8;
  for (const std::string& phrase : DialoguePhrases(bytes)) utf8.push_back(Utf(phrase));
  return utf8;
}

// A text of each form, and the phrases it gives.
struct FormCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> phrases;
};

std::vector<FormCase> FormCases() {
  return {
      {"UTF-8, mixed line ends, empty lines left out",
       "привет\r\n\r\nкак дела?\nхорошо\rещё",
       {"привет", "как дела?", "хорошо", "ещё"}},
      {"CP1251", Cp("привет\r\nпока\r\n"), {"привет", "пока"}},
      {"as many phrases as the bytes allow", "a\nb\rc\r\nd\n\ne", {"a", "b", "c", "d", "e"}},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBFда\nнет\n", {"да", "нет"}},
      {"characters CP1251 has not are dropped",
       "ну \xF0\x9F\x98\x80 да\n日本\nок\n",
       {"ну  да", "ок"}},
      {"control characters and escape sequences are dropped, as the console drops them",
       std::string("на\0ча", 9) + "ло\x07\n\x1b[31mцвет\x1b[0m\tда\n\x1b\x07\n",
       {"начало", "цвет\tда"}},
      {"the same in CP1251", Cp("при\x1b[Dвет\r\n\x01\r\n"), {"привет"}},
      {"the same in RTF", EncodeRtf({Cp("ок\x1b]0;титул\x07"), "\x01"}), {"ок"}},
      {"Ё, ё and the Cyrillic letters beyond А to я", "Ёлка, ёж, ђ и ў\n", {"Ёлка, ёж, ђ и ў"}},
      {"well-formed UTF-8 up to a stray byte late in the text is CP1251 throughout",
       "a line of plain ASCII text\nпривет\n" + Cp("пока"),
       {"a line of plain ASCII text", Utf("привет"), "пока"}},
      {"a sequence cut off at the end makes the text CP1251",
       "привет\nда\xD0",
       {Utf("привет"), Utf("да\xD0")}},
      {"UTF-8 but for a stray byte: it is dropped",
       "привет, как твои дела сегодня?\nхоро\xFFшо\n",
       {"привет, как твои дела сегодня?", "хорошо"}},
      {"CP1251 with letter pairs that look like UTF-8 stays CP1251",
       Cp("ЖЁЛТЫЙ «ДОМ» и Я» привет\n"),
       {"ЖЁЛТЫЙ «ДОМ» и Я» привет"}},
      {"RTF", EncodeRtf({Cp("Привет."), Cp("Как дела?")}), {"Привет.", "Как дела?"}},
      {"the dialogue log: its transcript lines, prefixes taken off",
       Cp("\r\n" + std::string(80, '-') +
          "\r\n                      Дата - 15.12.2026\r\n"
          "//Загружено фраз выученных программой: 5\r\nUSER:     Привет.\r\n"
          "CPU:     Здравствуй!\r\nUSER:     Как дела?\r\nCPU:     \r\n" +
          std::string(53, '=') + "\r\n"),
       {"Привет.", "Здравствуй!", "Как дела?"}},
      {"the dialogue log saved as RTF",
       EncodeRtf({Cp("USER:     Да."), Cp("CPU:     Нет.")}),
       {"Да.", "Нет."}},
  };
}

TEST(DialogueTextTest, EveryFormGivesItsLines) {
  for (const FormCase& c : FormCases()) EXPECT_EQ(Phrases(c.bytes), c.phrases) << c.what;
}

// What a DialogueStream makes of a text: its phrases, each counted once, and
// every pair of a phrase and the one it answers, in UTF-8.
struct Streamed {
  std::vector<std::string> phrases;
  std::vector<std::pair<std::string, std::string>> answers;
  Status status;
  int64_t counted = 0;
};

// Streams `bytes`, handed over at most `read_size` bytes a read, in blocks
// of `block_bytes`; a read past the bytes fails with EIO when `fails_at_end`.
Streamed Stream(std::string_view bytes, size_t block_bytes, size_t read_size,
                bool fails_at_end = false) {
  size_t at = 0;
  DialogueStream stream(
      [&](char* buffer, size_t size) -> long {
        if (at == bytes.size() && fails_at_end) {
          errno = EIO;
          return -1;
        }
        const size_t n = std::min({size, read_size, bytes.size() - at});
        std::memcpy(buffer, bytes.data() + at, n);
        at += n;
        return static_cast<long>(n);
      },
      "(standard input)", block_bytes);
  Streamed got;
  bool made_before = false;
  for (bool end = false; !end;) {
    PhraseList list;
    got.status = stream.Next(&list, nullptr, &end);
    if (!got.status.ok()) break;
    const auto text = [&](size_t i) {
      return Utf(std::string(list.book()[list[i].number].Text()));
    };
    // The list's first phrase is the last of the block before once a block made one.
    for (size_t i = made_before ? 1 : 0; i < list.size(); ++i) got.phrases.push_back(text(i));
    for (size_t i = 1; i < list.size(); ++i) {
      if (!list[i].opens_dialogue) got.answers.emplace_back(text(i - 1), text(i));
    }
    made_before = made_before || list.size() > 0;
  }
  got.counted = stream.phrases_made();
  return got;
}

std::vector<std::pair<std::string, std::string>> AnswersOf(
    const std::vector<std::string>& phrases) {
  std::vector<std::pair<std::string, std::string>> answers;
  for (size_t i = 1; i < phrases.size(); ++i) answers.emplace_back(phrases[i - 1], phrases[i]);
  return answers;
}

// Standard input is made a block at a time. A text within one block gives
// what the text gives as a file, however the reads cut it; a text of many
// blocks is one dialogue, every line answering the one before it across the
// blocks' ends.
TEST(DialogueStreamTest, BlocksGiveTheLinesOfTheTextAsOneDialogue) {
  for (const FormCase& c : FormCases()) {
    for (size_t read_size : {size_t{1}, size_t{7}, size_t{1} << 20}) {
      const Streamed got = Stream(c.bytes, DialogueStream::kBlockBytes, read_size);
      ASSERT_TRUE(got.status.ok()) << c.what;
      EXPECT_EQ(got.phrases, c.phrases) << c.what << ", reads of " << read_size;
      EXPECT_EQ(got.answers, AnswersOf(c.phrases)) << c.what;
      EXPECT_EQ(got.counted, static_cast<int64_t>(c.phrases.size())) << c.what;
    }
  }
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> phrases;
  };
  const Case cases[] = {
      {"lines across blocks, every line end, an empty block between",
       "\xEF\xBB\xBFпервая\r\nвторая "
       "строка\rтретья\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nчетвёртая\n",
       {"первая", "вторая строка", "третья", "четвёртая"}},
      {"a CR LF cut between two blocks",
       "abcdefghijklmnopqrstuvwxyz12345\r\nдва\n",
       {"abcdefghijklmnopqrstuvwxyz12345", "два"}},
      {"a line longer than a block: its first block's bytes, whole characters",
       "раз\n" + std::string("ъ") + std::string(40, 'x') + "\nдва\n",
       {"раз", "ъ" + std::string(30, 'x'), "два"}},
      {"a Cyrillic line longer than a block is not cut inside a character",
       "aяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяя\nок",
       {"aяяяяяяяяяяяяяяя", "ок"}},
      {"an RTF document behind blocks of blank lines",
       std::string(100, '\n') + " \r\n" + EncodeRtf({Cp("Привет."), Cp("Как дела?")}),
       {"Привет.", "Как дела?"}},
      {"the log form, found in the first block, holds for the rest",
       Cp("USER:     Привет.\r\nпрочее\r\nCPU:     Здравствуй!\r\nUSER:     Как дела?\r\n"),
       {"Привет.", "Здравствуй!", "Как дела?"}},
  };
  for (const Case& c : cases) {
    const Streamed got = Stream(c.bytes, 32, 5);
    ASSERT_TRUE(got.status.ok()) << c.what;
    EXPECT_EQ(got.phrases, c.phrases) << c.what;
    EXPECT_EQ(got.answers, AnswersOf(c.phrases)) << c.what;
  }
}

// A text read as UTF-8 with bytes that are not names the line of the first,
// counted from the start of the text, once: in a file and on standard input,
// where it may come blocks after the first.
TEST(DialogueTextTest, TheFirstBadByteOfAUtf8TextIsTold) {
  std::string long_text;
  for (int i = 1; i < 100; ++i) long_text += "строка номер " + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::string notice;  // "" for none
  };
  const Case cases[] = {
      {"well-formed", long_text, ""},
      {"a stray byte on line 100", long_text + "ещё\xC0\n", "line 100"},
      {"stray bytes on lines 3 and 50", "раз\nдва\nтр\xFFи\n" + long_text + "\xFE", "line 3"},
      {"CP1251", Cp(long_text), ""},
      {"lone CR line ends", "раз\rдва\rтри\r\xFF" + long_text, "line 4"},
  };
  for (const Case& c : cases) {
    const std::string expected =
        c.notice.empty() ? ""
                         : "chat.txt: " + c.notice + " is not UTF-8; its bad bytes were dropped\n";
    TempFolder folder;
    folder.Write("chat.txt", c.bytes);
    std::vector<TextToLearn> text(1);
    text[0].path = folder / "chat.txt";
    text[0].name = "chat.txt";
    PhraseList list;
    std::string told;
    ASSERT_TRUE(MakePhrases(DefaultFileSystem(), text, &list, [&](const std::string& n) {
                  told += n + "\n";
                }).ok());
    EXPECT_EQ(told, expected) << c.what;

    std::string streamed;
    size_t at = 0;
    DialogueStream stream(
        [&](char* buffer, size_t size) -> long {
          const size_t n = std::min(size, c.bytes.size() - at);
          std::memcpy(buffer, c.bytes.data() + at, n);
          at += n;
          return static_cast<long>(n);
        },
        "chat.txt", 256, [&](const std::string& n) { streamed += n + "\n"; });
    for (bool end = false; !end;) {
      PhraseList block;
      ASSERT_TRUE(stream.Next(&block, nullptr, &end).ok());
    }
    EXPECT_EQ(streamed, expected) << c.what << ", streamed";
  }
}

// A read that fails ends the stream with its reason; the blocks before it
// were made.
TEST(DialogueStreamTest, AReadThatFailsEndsTheStreamWithItsReason) {
  const Streamed got = Stream("раз\nдва\nтри\nчетыре\nпять\nшесть\nсемь\n", 16, 4, true);
  EXPECT_EQ(got.status.MessageWithReason(),
            "Cannot open file (standard input): input/output error");
  EXPECT_FALSE(got.phrases.empty());
  EXPECT_LT(got.phrases.size(), 7u);
}

// A UTF-8 text with a byte order mark, Cyrillic, ASCII runs longer than
// eight bytes and characters CP1251 has not, all converted over themselves.
TEST(DialogueTextTest, TextIsConvertedInPlace) {
  std::string utf8 = "\xEF\xBB\xBF";
  std::vector<std::string> cp1251;
  for (int i = 0; i < 200; ++i) {
    utf8 += "строка number " + std::to_string(i) + " \xE2\x82\xAC \xF0\x9F\x98\x80!\n";
    cp1251.push_back(Cp("строка") + " number " + std::to_string(i) + " \x88 !");
  }
  EXPECT_EQ(DialoguePhrases(utf8), cp1251);
}

// Texts long enough to be made in many pieces, given together: lines of
// every length (one longer than a piece), every line end, characters CP1251
// has not, escape sequences and control characters, which the typed-phrase
// rule drops; a UTF-8 file, a CP1251 text in memory and a log file. The phrases
// are those of each line taken on its own, and each text opens a dialogue.
TEST(DialogueTextTest, TextsOfManyPiecesGiveThePhrasesOfTheirLines) {
  std::mt19937 random(5);
  const char* const ends[] = {"\n", "\r\n", "\r", "\n\n", "\r\r\n"};
  const char* const parts[] = {"привет ", "ёж ", "word ",    "\xF0\x9F\x98\x80 ", "日本",
                               "да? ",    "€ ",  "\x1b[31m", "\x07\x01"};
  struct Text {
    std::string bytes;
    std::vector<std::string> phrases;
  };
  Text utf8, cp1251, log;
  for (int i = 0; i < 6000; ++i) {
    std::string line, held;  // held: only the parts CP1251 holds
    const size_t length = i == 3000 ? 30000 : random() % 60;
    for (size_t k = 0; k < length; ++k) {
      const size_t part = random() % std::size(parts);
      line += parts[part];
      if (part != 3 && part != 4) held += parts[part];
    }
    const std::string end = ends[random() % std::size(ends)];
    const std::string phrase = TypedPhraseFromUtf8(line);
    utf8.bytes += line + end;
    if (!phrase.empty()) utf8.phrases.push_back(phrase);
    cp1251.bytes += Cp(held) + end;
    if (const std::string held_phrase = TypedPhraseFromCp1251(Cp(held)); !held_phrase.empty()) {
      cp1251.phrases.push_back(held_phrase);
    }
    const int kind = static_cast<int>(random() % 3);
    log.bytes += (kind == 0 ? "USER:     " : kind == 1 ? "CPU:     " : "") + line + end;
    if (kind != 2 && !phrase.empty()) log.phrases.push_back(phrase);
  }
  ASSERT_GT(utf8.bytes.size(), 4u * 64 * 1024);
  // Files are read a piece at a time, standard input is had whole.
  TempFolder dir;
  dir.Write("utf8.txt", utf8.bytes);
  dir.Write("log.txt", log.bytes);
  std::vector<TextToLearn> texts(3);
  texts[0].path = dir / "utf8.txt";
  texts[1].bytes.Assign(cp1251.bytes);
  texts[2].path = dir / "log.txt";
  PhraseList list;
  ASSERT_TRUE(MakePhrases(DefaultFileSystem(), texts, &list).ok());
  size_t n = 0;
  for (const Text* text : {&utf8, &cp1251, &log}) {
    for (size_t i = 0; i < text->phrases.size(); ++i, ++n) {
      ASSERT_LT(n, list.size());
      ASSERT_EQ(Utf(list.book()[list[n].number].Text()), Utf(text->phrases[i])) << "phrase " << n;
      EXPECT_EQ(list[n].opens_dialogue, i == 0) << "phrase " << n;
    }
  }
  EXPECT_EQ(list.size(), n);
  EXPECT_EQ(list.learnable(), n - 3);

  // A text that cannot be read, even after one that can: no phrase at all.
  std::vector<TextToLearn> missing(2);
  missing[0].path = dir / "utf8.txt";
  missing[1].path = dir / "none.txt";
  missing[1].name = "none.txt";
  PhraseList none;
  EXPECT_EQ(MakePhrases(DefaultFileSystem(), missing, &none).MessageWithReason(),
            "Cannot open file none.txt: no such file or directory");
  EXPECT_EQ(none.size(), 0u);
}

// A file is read twice: once to learn its form, once for its phrases. One
// that another program changes in between gives what its second reading
// holds, read in the form the first found, and never more phrases than the
// first reading's size allows.
TEST(DialogueTextTest, AFileChangedBetweenItsTwoReadingsIsReadSafely) {
  class Changing final : public FileSystemWrapper {
   public:
    Changing(FileSystem& inner, std::vector<std::string> versions)
        : FileSystemWrapper(inner), versions_(std::move(versions)) {}
    Status ReadFile(const std::string&, const ReadLimits&, FileBytes* contents) override {
      contents->Assign(versions_[std::min(reads_++, versions_.size() - 1)]);
      return Status::Ok();
    }
    // Pieces of what ReadFile gives.
    Status OpenToRead(const std::string& path, const ReadLimits& limits,
                      std::unique_ptr<FileReader>* reader) override {
      return FileSystem::OpenToRead(path, limits, reader);
    }

   private:
    std::vector<std::string> versions_;
    size_t reads_ = 0;
  };
  struct Case {
    const char* what;
    std::vector<std::string> versions;
    std::vector<std::string> phrases;  // in UTF-8
  };
  const Case cases[] = {
      {"grown past what its first size allows",
       {"да\nнет\n", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n"},
       {"1", "2", "3", "4", "5", "6", "7"}},
      {"no longer UTF-8", {"да\nнет\n", "да\xFF\n"}, {"да"}},
      {"UTF-8 now, read as CP1251", {Cp("да\nнет\n"), "ёж\n"}, {"С‘Р¶"}},
      {"gone empty", {"да\nнет\n", ""}, {}},
  };
  for (const Case& c : cases) {
    Changing fs(DefaultFileSystem(), c.versions);
    std::vector<TextToLearn> text(1);
    text[0].path = "text";
    PhraseList list;
    ASSERT_TRUE(MakePhrases(fs, text, &list).ok()) << c.what;
    std::vector<std::string> phrases;
    for (size_t n = 0; n < list.size(); ++n) {
      phrases.emplace_back(Utf(list.book()[list[n].number].Text()));
    }
    EXPECT_EQ(phrases, c.phrases) << c.what;
  }

  // Gone before its second reading: the failure names it, with its reason.
  class Vanishing final : public FileSystemWrapper {
   public:
    using FileSystemWrapper::FileSystemWrapper;
    Status ReadFile(const std::string& path, const ReadLimits&, FileBytes* contents) override {
      if (reads_++ > 0) return Status::IoError("cannot open " + path, "no such file");
      contents->Assign("три\n");
      return Status::Ok();
    }
    Status OpenToRead(const std::string& path, const ReadLimits& limits,
                      std::unique_ptr<FileReader>* reader) override {
      return FileSystem::OpenToRead(path, limits, reader);
    }

   private:
    int reads_ = 0;
  };
  Vanishing vanishing(DefaultFileSystem());
  std::vector<TextToLearn> texts(2);
  texts[0].bytes.Assign("раз\nдва\n");
  texts[1].path = texts[1].name = "b.txt";
  PhraseList list;
  EXPECT_EQ(MakePhrases(vanishing, texts, &list).MessageWithReason(),
            "Cannot open file b.txt: no such file");
}

TEST(DialogueTextTest, LinesAreCutTo255Characters) {
  const std::string long_line(300, 'a');
  const std::string cyrillic = [] {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "я";
    return text;
  }();
  const auto phrases = DialoguePhrases(long_line + "\n" + cyrillic + "\n");
  ASSERT_EQ(phrases.size(), 2u);
  EXPECT_EQ(phrases[0], std::string(255, 'a'));
  EXPECT_EQ(phrases[1], std::string(255, '\xFF'));
  EXPECT_EQ(TypedPhraseFromUtf8(cyrillic).size(), 255u);
}

}  // namespace
}  // namespace sobesednik
