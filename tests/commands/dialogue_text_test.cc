// The phrases `learn` takes from a text, whatever its form.
#include "commands/dialogue_text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "knowledge/rtf_writer.h"
#include "tests/fakes/fake_knowledge.h"

namespace sobesednik {
namespace {

std::vector<std::string> Phrases(std::string_view bytes) {
  std::vector<std::string> utf8;
  for (const std::string& phrase : DialoguePhrases(bytes)) utf8.push_back(Utf(phrase));
  return utf8;
}

TEST(DialogueTextTest, EveryFormGivesItsLines) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> phrases;
  };
  const Case cases[] = {
      {"UTF-8, mixed line ends, empty lines left out",
       "привет\r\n\r\nкак дела?\nхорошо\rещё",
       {"привет", "как дела?", "хорошо", "ещё"}},
      {"CP1251", Cp("привет\r\nпока\r\n"), {"привет", "пока"}},
      {"as many phrases as the bytes allow", "a\nb\rc\r\nd\n\ne", {"a", "b", "c", "d", "e"}},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBFда\nнет\n", {"да", "нет"}},
      {"characters CP1251 has not are dropped",
       "ну \xF0\x9F\x98\x80 да\n日本\nок\n",
       {"ну  да", "ок"}},
      {"Ё, ё and the Cyrillic letters beyond А to я", "Ёлка, ёж, ђ и ў\n", {"Ёлка, ёж, ђ и ў"}},
      {"well-formed UTF-8 up to a stray byte late in the text is CP1251 throughout",
       "a line of plain ASCII text\nпривет\n" + Cp("пока"),
       {"a line of plain ASCII text", Utf("привет"), "пока"}},
      {"a sequence cut off at the end makes the text CP1251",
       "привет\nда\xD0",
       {Utf("привет"), Utf("да\xD0")}},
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
  for (const Case& c : cases) EXPECT_EQ(Phrases(c.bytes), c.phrases) << c.what;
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
// has not, a UTF-8 text, a CP1251 one and a log. The phrases are those of
// each line taken on its own, and each text opens a dialogue.
TEST(DialogueTextTest, TextsOfManyPiecesGiveThePhrasesOfTheirLines) {
  std::mt19937 random(5);
  const char* const ends[] = {"\n", "\r\n", "\r", "\n\n", "\r\r\n"};
  const char* const parts[] = {"привет ", "ёж ",  "word ", "\xF0\x9F\x98\x80 ",
                               "日本",    "да? ", "€ "};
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
    const std::string phrase = PhraseFromUtf8(line);
    utf8.bytes += line + end;
    if (!phrase.empty()) utf8.phrases.push_back(phrase);
    cp1251.bytes += Cp(held) + end;
    if (!held.empty()) cp1251.phrases.push_back(Cp(held).substr(0, 255));
    const int kind = static_cast<int>(random() % 3);
    log.bytes += (kind == 0 ? "USER:     " : kind == 1 ? "CPU:     " : "") + line + end;
    if (kind != 2 && !phrase.empty()) log.phrases.push_back(phrase);
  }
  std::vector<FileBytes> texts;
  for (const Text* text : {&utf8, &cp1251, &log}) texts.emplace_back(text->bytes);
  ASSERT_GT(texts.front().size(), 4u * 64 * 1024);
  PhraseList list;
  MakePhrases(texts, &list);
  size_t n = 0;
  for (const Text* text : {&utf8, &cp1251, &log}) {
    for (size_t i = 0; i < text->phrases.size(); ++i, ++n) {
      ASSERT_TRUE(list.Ready(n));
      ASSERT_EQ(Utf(list.book()[list[n].number].Text()), Utf(text->phrases[i])) << "phrase " << n;
      EXPECT_EQ(list[n].opens_dialogue, i == 0) << "phrase " << n;
    }
  }
  EXPECT_EQ(list.WaitForAll(), n);
  EXPECT_EQ(list.learnable(), n - 3);
}

// A phrase typed as an argument: characters CP1251 has not are dropped, and
// in text that is not UTF-8 throughout so is every byte that starts no
// well-formed sequence (a stray byte, an overlong, a cut sequence).
TEST(DialogueTextTest, PhraseFromUtf8DropsWhatCp1251CannotHold) {
  EXPECT_EQ(PhraseFromUtf8("да \xF0\x9F\x98\x80 нет"), Cp("да  нет"));
  EXPECT_EQ(PhraseFromUtf8("а\xFFб\xC0\xAFв\xE2\x82 г\xD0"), Cp("абв г"));
  EXPECT_EQ(PhraseFromUtf8("ёж \xE2\x82\xAC"), Cp("ёж ") + "\x88");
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
  EXPECT_EQ(PhraseFromUtf8(cyrillic).size(), 255u);
}

}  // namespace
}  // namespace sobesednik
