// What `learn` adds to the pools and the association file equals, file for
// file, what the same lines add when they are said to the engine one reply
// turn at a time, each right after the program said the line before it.
#include <gtest/gtest.h>

#include "engine/conversation.h"
#include "learning/dialogue_text.h"
#include "learning/learner.h"
#include "tests/commands/commands_fixture.h"
#include "tests/fakes/fake_clock.h"

namespace sobesednik {
namespace {

struct DialogueCase {
  const char* name;
  std::vector<std::string> words, questions, statements;  // Words.Dat, W1.Dat, W2.Dat
  std::vector<std::string> lines;
};

// Every dialogue keeps the engine's turns on the road to learning: no repeat,
// no insult or topic word, no long phrase, and no phrase in which the step
// matcher finds a key that has answers by then.
const DialogueCase kDialogueCases[] = {
    {"no end punctuation: a new key line every time, never an answer",
     {"Ассоциации: КЛЮЧ^ответ;"},
     {"Вопрос?"},
     {"Ясно."},
     {"привет", "как дела", "привет", "ну нормально", "привет"}},
    {"end punctuation: answers appended, the answered line moved to the end",
     {"Ассоциации", "КАК ДЕЛА?^", "ДРУГОЕ.^"},
     {"Вопрос?"},
     {"Ясно."},
     {"Как дела?", "Хорошо.", "А у тебя?", "Тоже."}},
    {"membership from line 1 on: line 0 is learned again, line 1 is not",
     {"Ассоциации"},
     {"Что?"},
     {"Ясно.", "Понятно."},
     {"Ну.", "ясно", "понятно", "Что?"}},
    {"the phrase's pool and the previous reply's pool differ",
     {"Ассоциации"},
     {"Вопрос?", "Правда."},
     {"Ясно."},
     {"Скажи.", "зачем?", "Правда."}},
    {"a phrase that is the previous reply becomes an answer to itself",
     {"Ассоциации"},
     {"Вопрос?"},
     {"Ясно."},
     {"Ага.", "ага."}},
    {"empty association file and empty pool: the first lines land on line 0",
     {},
     {"Вопрос?"},
     {},
     {"раз", "два", "три", "два"}},
    {"a phrase holding the key separator and answer ends",
     {"Ассоциации"},
     {"Вопрос?"},
     {"Ясно."},
     {"Вот.", "a^b;c", "ещё"}},
    {"capitals, ё and Latin letters in keys and the previous reply",
     {"Ассоциации", "ЁЛКА.^"},
     {"Вопрос?"},
     {"Ясно."},
     {"ёлка.", "Hello", "ёж"}},
};

void PrintTo(const DialogueCase& dialogue, std::ostream* os) { *os << dialogue.name; }

class LearnMatchesTurnsTest : public CommandsFixture,
                              public ::testing::WithParamInterface<DialogueCase> {
 protected:
  void PutDialogue(FakeFileSystem& target) {
    sobesednik::PutDefaultKnowledge(target);
    PutKnowledgeFile(target, "Words.Dat", GetParam().words);
    PutKnowledgeFile(target, "W1.Dat", GetParam().questions);
    PutKnowledgeFile(target, "W2.Dat", GetParam().statements);
  }

  // The files after the lines were said to the engine: before each line the
  // program says the line before it, drawn from a one-line insult pool by an
  // insult (which learns nothing).
  std::vector<std::vector<std::string>> ByTurns() {
    FakeFileSystem engine_fs;
    PutDialogue(engine_fs);
    FakeClock clock;
    clock.now = SeedForDieRoll(2);
    KnowledgeFolder engine_folder(engine_fs, "root");
    Conversation conversation(engine_folder, clock);
    const std::vector<std::string>& lines = GetParam().lines;
    TurnResult result;
    for (size_t i = 1; i < lines.size(); ++i) {
      PutKnowledgeFile(engine_fs, "X.Dat", {lines[i - 1]});
      EXPECT_TRUE(conversation.RunTurn(Cp("дура"), &result).ok());
      EXPECT_EQ(Utf(conversation.memory().last_reply), lines[i - 1]);
      EXPECT_TRUE(conversation.RunTurn(TypedPhraseFromUtf8(lines[i]), &result).ok());
    }
    return FilesOf(engine_folder);
  }

  static std::vector<std::vector<std::string>> FilesOf(const KnowledgeFolder& of) {
    std::vector<std::vector<std::string>> files;
    for (const char* name : {"Base\\W1.Dat", "Base\\W2.Dat", "Base\\Words.Dat"}) {
      LineList list;
      EXPECT_TRUE(of.Load(name, &list).ok());
      std::vector<std::string> lines;
      for (const std::string& line : list.CopyLines()) lines.push_back(Utf(line));
      files.push_back(lines);
    }
    return files;
  }
};

TEST_P(LearnMatchesTurnsTest, LearnAddsWhatTheTurnsAdd) {
  const auto expected = ByTurns();

  // Through the command, one text in one batch.
  PutDialogue(fs);
  std::string text;
  for (const std::string& line : GetParam().lines) text += Cp(line) + "\r\n";
  fs.files["dialogue.txt"] = text;
  ASSERT_EQ(Run({"learn", "dialogue.txt"}), 0) << err;
  EXPECT_EQ(FilesOf(folder), expected);

  // One phrase a batch: every batch reads back what the one before saved.
  FakeFileSystem batched_fs;
  PutDialogue(batched_fs);
  KnowledgeFolder batched(batched_fs, "root");
  std::vector<std::string> phrases;
  for (const std::string& line : GetParam().lines) phrases.push_back(TypedPhraseFromUtf8(line));
  const Dialogue dialogue(phrases.begin(), phrases.end());
  LearnOptions options;
  options.batch_phrases = 1;
  LearnCounts counts;
  bool stopped = false;
  ASSERT_TRUE(LearnDialogues(batched, {dialogue}, options, &counts, &stopped).ok());
  EXPECT_EQ(FilesOf(batched), expected);
}

INSTANTIATE_TEST_SUITE_P(Dialogues, LearnMatchesTurnsTest, ::testing::ValuesIn(kDialogueCases),
                         [](const ::testing::TestParamInfo<DialogueCase>& dialogue) {
                           return "Dialogue" + std::to_string(dialogue.index);
                         });

}  // namespace
}  // namespace sobesednik
