// The tools for writing knowledge by hand, on small folders: why tells what
// answers a phrase, teach writes an association and refuses what would break
// a line, check finds what keeps a key from answering as its writer meant.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "commands/commands.h"
#include "commands/knowledge_check.h"
#include "commands/word_forms.h"
#include "tests/commands/commands_fixture.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/temp_folder.h"

namespace sobesednik {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class KnowledgeTools : public CommandsFixture {
 protected:
  KnowledgeTools() {
    // A dictionary of a few words with the suffix rules that make their forms.
    dictionary = "root/dict/ru.dic";
    fs.files["root/dict/ru.aff"] =
        "SET UTF-8\n"
        "SFX A Y 3\n"
        "SFX A 0 а .\n"
        "SFX A 0 ом .\n"
        "SFX A 0 ы .\n"
        "SFX B Y 2\n"
        "SFX B а ы а\n"
        "SFX B а у [^у]а\n";
    fs.files["root/dict/ru.dic"] =
        "8\n"
        "кот/A\n"
        "скот/A\n"
        "котлета/B\n"
        "который\n"
        "ссора/B\n"
        "профессор/A\n"
        "мне\n"
        "не\n"
        "страшно\n"
        "нестрашно\n"
        "голод/A\n"
        "голодный\n"
        "больница/B\n"
        "психбольница/B\n";
  }

  // The warnings of `check` as "line: key: the start of the reason".
  std::vector<std::string> Warnings() {
    std::vector<std::string> lines;
    for (size_t start = 0; start < out.size();) {
      const size_t end = out.find('\n', start);
      lines.push_back(out.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
};

TEST(WordFormsTest, MakesTheFormsOfEachEntryWithItsSuffixRules) {
  WordForms forms;
  forms.Make("3\nкот/A\nкошка/B\nмама/B\n",
             "SFX A Y 2\nSFX A 0 а .\nSFX A 0 ом .\n"
             "SFX B Y 2\nSFX B а и [^м]а\nSFX B а у а\n");
  std::vector<std::vector<std::string>> entries;
  for (uint32_t e = 0; e < forms.EntryCount(); ++e) {
    entries.emplace_back();
    for (size_t f = forms.FirstFormOf(e); f < forms.FirstFormOf(e + 1); ++f) {
      EXPECT_EQ(forms.EntryOf(f), e);
      entries.back().push_back(Utf(forms.Form(f)));
    }
  }
  // The entry's word first; a condition that does not hold makes no form.
  EXPECT_EQ(entries, (std::vector<std::vector<std::string>>{
                         {"КОТ", "КОТА", "КОТОМ"}, {"КОШКА", "КОШКИ", "КОШКУ"}, {"МАМА", "МАМУ"}}));
}

TEST_F(KnowledgeTools, WhyTellsTheAnsweringLineWhatItOutranksAndChangesNothing) {
  Put("Words.Dat", {"Ассоциации", "УТРО^Доброе!;Утро!;", "ДОБРОЕ УТРО^И тебе.;"});
  const auto files = fs.files;
  fs.writes.clear();
  ASSERT_EQ(Run({"why", "доброе утро", "норм?"}), 0) << err;
  EXPECT_THAT(out, HasSubstr("«Доброе утро.»\n"
                             "  association: Words.Dat line 1, key «УТРО»\n"
                             "  one of its 2 answers, each as likely:\n"
                             "    Доброе!\n"
                             "    Утро!\n"
                             "  the phrase holds these later keys too, which never answer it:\n"
                             "    line 2 «ДОБРОЕ УТРО»\n"));
  EXPECT_THAT(out, HasSubstr("«Норм?»\n  no association answers: the question pool W1.Dat"));
  EXPECT_THAT(out, HasSubstr("repeat pool Povtor.Dat"));
  EXPECT_EQ(fs.files, files);
  EXPECT_TRUE(fs.writes.empty());
}

TEST_F(KnowledgeTools, WhyTakesPhrasesFromAFileOneALine) {
  fs.files["root/phrases.txt"] = "ты дура\r\n\r\nкак твоё имя\n";
  ASSERT_EQ(Run({"why", "--file", "root/phrases.txt"}), 0) << err;
  EXPECT_THAT(out, HasSubstr("«Ты дура.»\n  insult word «ДУРА» (built-in insult list, line 21)"));
  EXPECT_THAT(out, HasSubstr("«Как твоё имя.»\n  topic word « ИМЯ»"));
  EXPECT_THAT(out, Not(HasSubstr("«.»")));  // the empty line is no phrase

  EXPECT_EQ(Run({"why", "--file", "root/none.txt"}), 1);
  EXPECT_THAT(err, HasSubstr("Cannot open file root/none.txt"));
  EXPECT_EQ(Run({"why"}), 2);
  fs.files.erase(PathOf("Words.Dat"));
  EXPECT_EQ(Run({"why", "привет"}), 1);
  EXPECT_THAT(err, HasSubstr("Cannot open file Base\\Words.Dat"));
}

// Every kind of warning on a small folder, each where it belongs; a
// clean folder exits 0.
TEST_F(KnowledgeTools, CheckWarnsOfEveryKindOfFaultAndExits1) {
  Put("Words.Dat", {
                       "Ассоциации",            // 0
                       "УТРО^Доброе!;",         // 1
                       "ДОБРОЕ УТРО^И тебе.;",  // 2: line 1's key is in it
                       "КОТ^Мяу.;",  // 3: «скот», «котлета», «который»
                       "ССОР^Помиритесь.;",  // 4: «профессор»
                       " ИМЯ^Имя.;",         // 5: a blank at its start
                       "ЁЛКА^Ёлочка.;",      // 6
                       "КОТ^Ещё.;",          // 7: line 3's key
                       "ПУСТО^",             // 8
                       "ЭХО^Эхо.;",          // 9
                       "ТЫ ДУРАК^Сам.;",     // 10: the insult ДУРА
                       "НЕ ГРУСТНО^Рад.;",  // 11: «мне грустно», «мне не грустно»
                       "СКОТ^Му.;",       // 12: below КОТ, which it holds
                       "шум^Тихо.;",      // 13
                       "ЁЖИК^Колючий.;",  // 14: its twin with Е follows
                       "ЕЖИК^Ёжик!;",
                   });
  Put("W2.Dat", {"Ясно.", "Понятно.", "Ясно."});
  EXPECT_EQ(Run({"check"}), 1) << err;
  const std::vector<std::string> want = {
      "Words.Dat:2: «ДОБРОЕ УТРО» never answers: the key «УТРО» of line 1 is found in every "
      "phrase that holds it; move this line above it",
      "Words.Dat:3: «КОТ» is found inside words of other meaning: «скот», «котлета», «который»; "
      "lengthen the key, or answer those words with a line above it",
      "Words.Dat:4: «ССОР» is found inside words of other meaning: «профессор»; lengthen the key, "
      "or answer those words with a line above it",
      "Words.Dat:5: « ИМЯ» begins with a blank: it misses a phrase that begins with «ИМЯ», and a "
      "phrase with two blanks before it",
      "Words.Dat:6: «ЁЛКА» is written with Ё, and people type Е: it misses «елка»; write Е, or "
      "add a line with «ЕЛКА»",
      "Words.Dat:7: «КОТ» the same key as line 3, which answers first: put the answers of both on "
      "that line",
      "Words.Dat:8: «ПУСТО» has no answer: it never answers; give it one after «^», ended by «;»",
      "Words.Dat:9: «ЭХО» answers with its own key «Эхо.»: a phrase that holds it gets itself "
      "back",
      "Words.Dat:10: «ТЫ ДУРАК» holds the insult word «ДУРА», which is looked for first: the "
      "insult pool answers every phrase that holds it",
      "Words.Dat:11: «НЕ ГРУСТНО» begins with the end of words of other meaning before it: «мне»; "
      "lengthen the key, or answer those words with a line above it",
      "Words.Dat:11: «НЕ ГРУСТНО» is missed after a word that ends with «НЕ»: «мне не грустно», "
      "since the walk begins the key there and does not begin it again; answer those with a line "
      "above it",
      "Words.Dat:12: «СКОТ» never answers: the key «КОТ» of line 3 is found in every phrase that "
      "holds it; move this line above it",
      "Words.Dat:13: «шум» holds lower-case Russian letters, which the upper-cased phrase never "
      "does: it never answers; write the key in capitals",
      "W2.Dat:2: «Ясно.» is the same line as line 0: it is drawn twice as often as the others",
      "check: 14 warnings",
  };
  EXPECT_EQ(Warnings(), want);

  // A key of five letters or more is the stem of the words that begin with
  // it, and the second part of a compound is its own; НЕ before it is not.
  Put("Words.Dat", {"Ассоциации", "СТРАШНО^Бывает.;", "ГОЛОД^Поешь.;", "БОЛЬНИЦ^Держись.;"});
  Put("W2.Dat", {"Ясно."});
  EXPECT_EQ(Run({"check"}), 1) << err;
  EXPECT_EQ(Warnings(), (std::vector<std::string>{
                            "Words.Dat:1: «СТРАШНО» is found inside words of other meaning: "
                            "«нестрашно»; lengthen the key, or answer those words with a line "
                            "above it",
                            "check: 1 warning"}));

  // An earlier line that answers what a key would catch clears it.
  Put("Words.Dat", {"Ассоциации", "СКОТ^Му.;", "КОТЛЕТ^Вкусно.;", "КОТОРЫЙ^Который?;", "КОТ^Мяу.;",
                    "КОТ ТУТ^Кис.;"});
  Put("W2.Dat", {"Ясно."});
  EXPECT_EQ(Run({"check"}), 1) << err;
  EXPECT_EQ(Warnings(),
            (std::vector<std::string>{
                "Words.Dat:5: «КОТ ТУТ» never answers: the key «КОТ» of line 4 is found "
                "in every phrase that holds it; move this line above it",
                "check: 1 warning"}));

  PutDefaultKnowledge();
  EXPECT_EQ(Run({"check"}), 0) << err;
  EXPECT_EQ(out, "check: no warnings\n");
  EXPECT_EQ(Run({"check", "--no-dictionary"}), 0) << err;

  fs.files.erase("root/dict/ru.aff");
  EXPECT_EQ(Run({"check"}), 1);
  EXPECT_THAT(err, HasSubstr("Cannot open file root/dict/ru.aff"));
  dictionary.clear();
  EXPECT_EQ(Run({"check"}), 2);
  EXPECT_THAT(err, HasSubstr("no dictionary is known"));
}

// The Russian dictionary the program reads (Debian's hunspell-ru) tells the
// words of other meaning from the forms of the key's own word.
TEST(CheckWithTheRussianDictionary, TellsOtherWordsFromFormsOfTheKeysOwn) {
  const std::string path = "/usr/share/hunspell/ru_RU.dic";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
  WordForms forms;
  ASSERT_TRUE(forms.Read(DefaultFileSystem(), path).ok());
  const LineList words(std::vector<std::string>{Cp("Ассоциации"), Cp("КОТ^Мяу.;")});
  const std::vector<CheckWarning> warnings = CheckKnowledge(words, {}, &forms);
  ASSERT_EQ(warnings.size(), 1u);
  std::set<std::string> caught;
  for (const std::string& word : warnings[0].words) caught.insert(Utf(word));
  for (const char* other : {"КОТОРЫЙ", "СКОТ", "КОТЛЕТА"})
    EXPECT_EQ(caught.count(other), 1u) << other;
  for (const char* own : {"КОТА", "КОТОМ", "КОТЫ"}) EXPECT_EQ(caught.count(own), 0u) << own;
}

// What a key's warnings name, and what they leave alone, on the Russian
// dictionary: words made from a short key's own word, compound words, and
// the short words glued to a key's first word where they can stand there.
TEST(CheckWithTheRussianDictionary, NamesWhatAUserCouldTypeAndNotItsOwnWords) {
  const std::string path = "/usr/share/hunspell/ru_RU.dic";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
  WordForms forms;
  ASSERT_TRUE(forms.Read(DefaultFileSystem(), path).ok());
  struct Case {
    const char* key;
    std::vector<const char*> named;       // each in some warning about the key
    std::vector<const char*> left_alone;  // in none
  };
  const std::vector<Case> cases = {
      {"УЖИН", {"ДРУЖИНА", "ПРУЖИНА"}, {"УЖИНАТЬ", "УЖИНАЮ", "ПОУЖИНАТЬ"}},
      {"МАМ", {"ИМАМ"}, {"МАМА", "МАМОЧКА"}},
      {"ВРАЧ", {}, {"ВРАЧОМ", "ВРАЧИХА"}},
      {"ССОР", {"ПРОФЕССОР"}, {"ССОРА", "ПОССОРИТЬСЯ"}},
      {"СЕСТР", {}, {"МЕДСЕСТРА"}},
      {"БИЛЕТ", {}, {"АВИАБИЛЕТ"}},
      {"СТРАШНО", {"НЕСТРАШНО"}, {}},
      // МНЕ stands before ОЧЕНЬ and ГРУСТНО, not before a verb of the first
      // person; НЕ before a longer first word is no phrase.
      {"НЕ ОЧЕНЬ", {"МНЕ", "МНЕ НЕ ОЧЕНЬ"}, {}},
      {"НЕ ГРУСТНО", {"МНЕ", "МНЕ НЕ ГРУСТНО"}, {}},
      {"НЕ ХОЧУ", {}, {"МНЕ", "МНЕ НЕ ХОЧУ"}},
      {"ДОБРОЕ УТРО", {}, {"НЕДОБРОЕ"}},
      // «когда ты» and «да а ты» are phrases; «за ты», «она ты», «за а ты»
      // and «когда а ты» are none.
      {"А ТЫ", {"КОГДА", "ДА", "ДА А ТЫ"}, {"ЗА", "ОНА", "ЗА А ТЫ", "КОГДА А ТЫ"}},
  };
  for (const Case& c : cases) {
    const LineList words(
        std::vector<std::string>{Cp("Ассоциации"), Cp(std::string(c.key) + "^Да.;")});
    std::set<std::string> named;
    for (const CheckWarning& warning : CheckKnowledge(words, {}, &forms)) {
      for (const std::string& word : warning.words) named.insert(Utf(word));
    }
    for (const char* word : c.named) EXPECT_EQ(named.count(word), 1u) << c.key << ": " << word;
    for (const char* word : c.left_alone) EXPECT_EQ(named.count(word), 0u) << c.key << ": " << word;
  }
}

// A form of a key's own word that the walk misses («пообедал» for ОБЕД:
// the walk begins the key at the first О and does not begin it again) is
// named, unless a line above answers it.
TEST(CheckWithTheRussianDictionary, AMissedFormIsNamedUnlessALineAboveAnswersIt) {
  const std::string path = "/usr/share/hunspell/ru_RU.dic";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
  WordForms forms;
  ASSERT_TRUE(forms.Read(DefaultFileSystem(), path).ok());
  const auto missed = [&forms](const std::vector<std::string>& lines) {
    std::set<std::string> named;
    std::vector<std::string> cp1251;
    for (const std::string& line : lines) cp1251.push_back(Cp(line));
    for (const CheckWarning& warning : CheckKnowledge(LineList(cp1251), {}, &forms)) {
      if (Utf(warning.subject) != "ОБЕД") continue;
      for (const std::string& word : warning.words) named.insert(Utf(word));
    }
    return named.count("ПООБЕДАЛ") == 1;
  };
  EXPECT_TRUE(missed({"Ассоциации", "ОБЕД^Приятного аппетита.;"}));
  EXPECT_FALSE(missed({"Ассоциации", "ПООБЕД^Вот и славно.;", "ОБЕД^Приятного аппетита.;"}));
}

// Every refusal of teach leaves the files as they were, and so does a
// folder another copy holds.
TEST_F(KnowledgeTools, TeachRefusesWhatWouldBreakALineAndChangesNothing) {
  const std::string long_answer(256, 'a');
  const std::vector<std::vector<std::string>> refused = {
      {"teach", "", "ответ"},          {"teach", "ты", "ответ"},
      {"teach", "а б", "ответ"},       {"teach", "ключ^2", "ответ"},
      {"teach", "ключ;", "ответ"},     {"teach", "ключ", ""},
      {"teach", "ключ", long_answer},  {"teach", "ключ", "раз;два"},
      {"teach", "ключ", "раз^два"},    {"teach", "ключ"},
      {"teach", "ключ\nещё", "ответ"}, {"teach", "ключ", "ответ", "a\x1b[31mb"},
      {"teach", "ключ", "☃"},
  };
  const auto files = fs.files;
  fs.writes.clear();
  for (const std::vector<std::string>& args : refused) {
    EXPECT_EQ(Run(args), 2) << args[1];
    EXPECT_THAT(err, HasSubstr("Usage: sobesednik teach")) << args[1];
  }
  // Another copy holds the folder's lock.
  fs.locked.insert("root/Base");
  EXPECT_EQ(Run({"teach", "ключ", "ответ"}), 1);
  EXPECT_THAT(err, HasSubstr("the knowledge folder is busy"));
  fs.locked.clear();
  EXPECT_EQ(fs.files, files);
  EXPECT_TRUE(fs.writes.empty());
}

TEST_F(KnowledgeTools, TeachPutsANewKeyFirstAndGivesAnOldOneItsAnswersInPlace) {
  Put("Words.Dat", {"Ассоциации", "ДОБРОЕ УТРО^И тебе.;", "КОТ^Мяу.;"});
  ASSERT_EQ(Run({"teach", "утро", "Доброе!", "С добрым утром."}), 0) << err;
  EXPECT_THAT(out, HasSubstr("line 1 «УТРО» with 2 answers, first"));
  EXPECT_THAT(out, HasSubstr("line 2 «ДОБРОЕ УТРО»"));
  EXPECT_EQ(Lines("Words.Dat"),
            (std::vector<std::string>{"Ассоциации", "УТРО^Доброе!;С добрым утром.;",
                                      "ДОБРОЕ УТРО^И тебе.;", "КОТ^Мяу.;"}));

  // Exactly the key: the line keeps its place; an answer it has is not
  // given twice.
  ASSERT_EQ(Run({"teach", "кот", "Мур.", "Мяу."}), 0) << err;
  EXPECT_THAT(out, HasSubstr("«Мяу.» is an answer of line 3 already"));
  EXPECT_EQ(Lines("Words.Dat")[3], "КОТ^Мяу.;Мур.;");
  ASSERT_EQ(Run({"teach", "кот", "Мур."}), 0) << err;
  EXPECT_THAT(out, HasSubstr("nothing changed"));

  // Blanks as typed; ё through the same map as a phrase.
  ASSERT_EQ(Run({"teach", " ёжик ", "Колючий."}), 0) << err;
  EXPECT_EQ(Lines("Words.Dat")[1], " ЁЖИК ^Колючий.;");
  EXPECT_EQ(Run({"why", "доброе утро"}), 0);
  EXPECT_THAT(out, HasSubstr("Words.Dat line 2, key «УТРО»"));
}

// While another copy learns it holds the folder's lock: teach waits for it
// on the clock, then says the folder is busy and changes nothing.
TEST(TeachTest, WaitsForTheLockThenSaysTheFolderIsBusy) {
  const char* source = std::getenv("SOBESEDNIK_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  TempFolder data;
  std::filesystem::copy(std::string(source) + "/Base", data / "Base");
  const std::string before = data.Read("Base/Words.Dat");
  FakeClock clock;
  const std::unique_ptr<FileSystem> system = NewSystemFileSystem(clock);
  std::unique_ptr<FileLock> learning;
  ASSERT_TRUE(system->LockFolder(data / "Base", std::chrono::milliseconds(0), &learning).ok());
  std::string out, err;
  CommandIo io{.fs = *system,
               .read_input = nullptr,
               .out = [&out](std::string_view text) { out += text; },
               .err = [&err](std::string_view text) { err += text; },
               .progress = nullptr,
               .err_is_terminal = false,
               .stop_requested = nullptr,
               .handle_interrupts = false,
               .choose_folder = nullptr,
               .dictionary = {}};
  EXPECT_EQ(RunCommand("teach", {"утро", "Доброе!", "--data", data.path()}, io), 1);
  EXPECT_THAT(err, HasSubstr("Cannot open file Base\\Words.Dat: the knowledge folder is busy\n"));
  EXPECT_GE(clock.slept, KnowledgeFolder::kLockWait);
  EXPECT_EQ(data.Read("Base/Words.Dat"), before);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace sobesednik
