// The reply turn from phrase to reply: which branch answers, what is shown
// and transcribed, what is learned, and where a failure stops the turn.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/association.h"
#include "tests/engine/engine_fixture.h"

namespace sobesednik {
namespace {

using Lines_ = std::vector<std::string>;

class Turn : public EngineFixture {
 protected:
  // Runs a first turn so the program has a previous reply.
  void Warm(const char* phrase = "начнём") {
    ASSERT_EQ(Say(phrase), "");
    fs.writes.clear();
  }
};

TEST_F(Turn, FirstTurnAnswersFromTheStatementPoolAndLearnsNothing) {
  EXPECT_EQ(Say("привет"), "");
  EXPECT_TRUE(result.ran);
  EXPECT_TRUE(result.clear_input);
  EXPECT_FALSE(result.farewell);
  EXPECT_EQ(Reply(), "Ясно.");
  EXPECT_EQ(LastReply(), "Ясно.");
  EXPECT_EQ(View(), (Lines_{"Привет.", "Ясно."}));
  EXPECT_EQ(Transcript(), (Lines_{"USER:     Привет.", "CPU:     Ясно."}));
  EXPECT_TRUE(fs.writes.empty());
}

TEST_F(Turn, PhraseEndingInQuestionMarkDrawsFromTheQuestionPool) {
  Say("как дела?");
  EXPECT_EQ(Reply(), "Ответ на вопрос.");
  Say("как? дела");  // only the last character counts
  EXPECT_EQ(Reply(), "Ясно.");
}

TEST_F(Turn, ShowsLinesInTheColoursOfTheirCodes) {
  conversation.SetUserColourCode(5);
  conversation.SetCpuColourCode(6);
  Say("привет");
  EXPECT_EQ(conversation.dialogue_view().LineColour(0), (Rgb{255, 0, 0}));
  EXPECT_EQ(conversation.dialogue_view().LineColour(1), (Rgb{0, 0, 255}));
  // A code without a colour keeps the colour last set.
  conversation.SetUserColourCode(0);
  Say("ещё");
  EXPECT_EQ(conversation.dialogue_view().LineColour(2), (Rgb{0, 0, 255}));
}

TEST_F(Turn, SecondTurnLearnsIntoThePoolChosenByThePreviousReply) {
  Put("Words.Dat", {"h", "ЯСНО.^"});
  Warm("привет");
  EXPECT_EQ(Say("как дела"), "");
  EXPECT_EQ(Lines("W2.Dat"), (Lines_{"Ясно.", "Как дела."}));
  EXPECT_EQ(Lines("Words.Dat"), (Lines_{"h", "КАК ДЕЛА.^", "ЯСНО.^Как дела.;"}));

  // After a reply holding a "?" anywhere, the next phrase goes to the question pool.
  Put("W2.Dat", {"Правда? Не знал."});
  Say("да");
  Say("точно");
  EXPECT_EQ(Lines("W1.Dat"), (Lines_{"Ответ на вопрос.", "Точно."}));
}

// A key that stands on several lines takes new answers in turn: the answer
// goes to the first of its lines, which moves to the end of the file, so the
// next answer goes to the line that was second, and so on round.
TEST_F(Turn, KeyOnThreeLinesTakesNewAnswersInTurn) {
  Put("Words.Dat", {"h", "ЯСНО.^первая;", "ЯСНО.^вторая;", "ЯСНО.^третья;"});
  Put("W1.Dat", {"Ясно."});  // every question is answered "Ясно."
  Warm("начнём?");
  ASSERT_EQ(Lines("Words.Dat"), (Lines_{"h", "ЯСНО.^первая;", "ЯСНО.^вторая;", "ЯСНО.^третья;"}));

  struct Step {
    const char* phrase;
    const char* answered_line;  // the line the phrase was appended to, now the last
  };
  const Step steps[] = {
      {"раз?", "ЯСНО.^первая;Раз?;"},        {"два?", "ЯСНО.^вторая;Два?;"},
      {"три?", "ЯСНО.^третья;Три?;"},        {"четыре?", "ЯСНО.^первая;Раз?;Четыре?;"},
      {"пять?", "ЯСНО.^вторая;Два?;Пять?;"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.phrase);
    ASSERT_EQ(Say(step.phrase), "");
    ASSERT_EQ(Reply(), "Ясно.");
    const Lines_ words = Lines("Words.Dat");
    EXPECT_EQ(words.back(), step.answered_line);
    EXPECT_EQ(std::count_if(words.begin(), words.end(),
                            [](const std::string& line) { return line.starts_with("ЯСНО.^"); }),
              3);
  }
  EXPECT_EQ(Lines("Words.Dat"),
            (Lines_{"h", "РАЗ?^", "ДВА?^", "ТРИ?^", "ЯСНО.^третья;Три?;", "ЧЕТЫРЕ?^",
                    "ЯСНО.^первая;Раз?;Четыре?;", "ПЯТЬ?^", "ЯСНО.^вторая;Два?;Пять?;"}));
}

TEST_F(Turn, QuestionSaidAfterAPlainReplyIsLearnedIntoTheStatementPool) {
  Warm();
  Say("зачем?");
  EXPECT_EQ(Reply(), "Ответ на вопрос.");
  EXPECT_EQ(Lines("W2.Dat"), (Lines_{"Ясно.", "Зачем?"}));
  EXPECT_EQ(Lines("W1.Dat"), (Lines_{"Ответ на вопрос."}));
}

TEST_F(Turn, PhraseAlreadyInItsPoolGoesStraightToAssociationLearning) {
  Put("W2.Dat", {"Ясно.", "Привет."});
  // Even the first turn learns the key when the phrase stands in the pool.
  clock.now = 12345;
  Say("привет");
  EXPECT_EQ(Lines("W2.Dat"), (Lines_{"Ясно.", "Привет."}));
  EXPECT_EQ(Lines("Words.Dat"), (Lines_{"Ассоциации: КЛЮЧ^ответ;", "ПРИВЕТ.^"}));
  // Line 0 of a pool is drawn but never compared.
  Put("W2.Dat", {"Ещё."});
  Say("ещё");
  EXPECT_EQ(Lines("W2.Dat"), (Lines_{"Ещё.", "Ещё."}));
}

// A turn reads the association file only when something changed it since
// it was last read or saved, and a learning step saves it once, key line and
// answer together.
TEST_F(Turn, ReadsTheAssociationFileOnlyWhenItChangedAndSavesItOnce) {
  Put("Words.Dat", {"h", "ЯСНО.^"});
  struct Step {
    const char* what;
    const char* phrase;
    std::vector<std::string> outside_edit;  // written before the turn, unless empty
    size_t reads;
    size_t saves;
  };
  const Step steps[] = {
      {"first turn: read, nothing learned", "раз.", {}, 1, 0},
      {"new key and an answer to the reply's key", "два.", {}, 0, 1},
      {"another new key and answer", "раз.", {}, 0, 1},
      {"a pool reply whose key exists", "два.", {}, 0, 0},
      {"an edit by another program is read", "три.", {"h", "ТРИ.^"}, 1, 0},
  };
  const std::string words = PathOf("Words.Dat");
  for (const Step& step : steps) {
    if (!step.outside_edit.empty()) Put("Words.Dat", step.outside_edit);
    fs.reads.clear();
    fs.writes.clear();
    ASSERT_EQ(Say(step.phrase), "") << step.what;
    EXPECT_EQ(std::count(fs.reads.begin(), fs.reads.end(), words), step.reads) << step.what;
    EXPECT_EQ(std::count(fs.writes.begin(), fs.writes.end(), words), step.saves) << step.what;
  }
  EXPECT_EQ(Lines("Words.Dat"), (Lines_{"h", "ТРИ.^"}));
}

TEST_F(Turn, RepeatOfThePreviousPhraseDrawsFromTheRepeatPool) {
  Warm("привет");
  EXPECT_EQ(Say("Привет."), "");
  EXPECT_EQ(Reply(), "Ты повторяешься.");
  EXPECT_TRUE(fs.writes.empty());
  // The repeat test looks at the line before the last: after an idle remark
  // that is the last reply, so the same phrase is answered as any other.
  conversation.NewDialogue();
  Say("привет");
  for (int i = 0; i < 90; ++i) ASSERT_TRUE(conversation.IdleTick(nullptr).ok());
  Say("привет");
  EXPECT_NE(Reply(), "Ты повторяешься.");
}

TEST_F(Turn, NewDialogueAndUndoChangeWhatTheRepeatTestSees) {
  Warm("привет");
  conversation.NewDialogue();
  EXPECT_TRUE(View().empty());
  EXPECT_TRUE(Transcript().empty());
  EXPECT_EQ(LastReply(), "Ясно.");
  Say("Привет.");
  EXPECT_EQ(Reply(), "Ясно.");  // no previous line after a new dialogue
  conversation.UndoLastLine();
  conversation.UndoLastLine();
  EXPECT_TRUE(View().empty());
  EXPECT_EQ(Transcript().size(), 2u);  // the transcript keeps the turn
  conversation.UndoLastLine();         // nothing left to remove
  EXPECT_TRUE(View().empty());
}

TEST_F(Turn, InsultDrawsFromTheInsultPoolAndLearnsNothing) {
  Warm();
  Say("ты дура");
  EXPECT_EQ(Reply(), "Не груби.");
  Say("ты ддура");
  EXPECT_EQ(Reply(), "Ясно.");
  Say("ты гад! как тебя зовут");  // an insult wins over a topic word
  EXPECT_EQ(Reply(), "Не груби.");
}

TEST_F(Turn, TopicWordKeepsThePreviousReplyAndChangesNoFile) {
  // On the first turn there is no reply yet: an empty line is shown.
  Say("как твоё имя?");
  EXPECT_EQ(Reply(), "");
  EXPECT_EQ(View(), (Lines_{"Как твоё имя?", ""}));
  Put("W2.Dat", {"Понятно."});
  Say("ладно");
  fs.writes.clear();
  Say("мама пришла");
  EXPECT_EQ(Reply(), "Понятно.");
  EXPECT_TRUE(fs.writes.empty());
  // After an idle remark it is the remark that is shown again.
  for (int i = 0; i < 90; ++i) ASSERT_TRUE(conversation.IdleTick(nullptr).ok());
  Say("папа пришёл");
  EXPECT_EQ(Reply(), "Ты здесь?");
  EXPECT_EQ(LastReply(), "Ты здесь?");
}

TEST_F(Turn, AssociationAnswerComesBeforeTheTopicStopAndLearnsNothing) {
  Put("Words.Dat", {"h", "КАК ДЕЛА^Отлично!;"});
  Warm();
  Say("мама, как дела?");
  EXPECT_EQ(Reply(), "Отлично!");
  EXPECT_TRUE(fs.writes.empty());
}

TEST_F(Turn, LongPhraseTakesTheLongPhrasePoolOnFourDieRollsInSix) {
  const std::string p108(108, 'a'), p109(109, 'a');
  struct Case {
    const std::string* phrase;
    int roll;
    const char* reply;
  };
  const Case cases[] = {
      {&p109, 1, "Длинно."}, {&p109, 3, "Длинно."}, {&p109, 4, "Длинно."}, {&p109, 5, "Длинно."},
      {&p109, 2, "Ясно."},   {&p109, 6, "Ясно."},   {&p108, 1, "Ясно."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.phrase->size()) + " characters, roll " + std::to_string(c.roll));
    conversation.NewDialogue();
    clock.now = SeedForDieRoll(c.roll);
    EXPECT_EQ(Say(*c.phrase), "");
    EXPECT_EQ(Reply(), c.reply);
  }
}

TEST_F(Turn, FarewellIsAnsweredThenStartsTheFarewell) {
  const std::pair<const char*, bool> cases[] = {
      {"пока", true},         {"Пока.", true},       {"ПОКА!", true},
      {"до свидания!", true}, {"Досвидание!", true}, {"пока?", false},
      {"Пока,", false},       {"ну, пока", false},   {"До свидания, друг", false},
  };
  for (const auto& [phrase, farewell] : cases) {
    Say(phrase);
    EXPECT_EQ(result.farewell, farewell) << phrase;
    EXPECT_TRUE(result.clear_input) << phrase;  // answered and shown like any phrase
  }
}

TEST_F(Turn, EmptyPhraseHasNoEffectAndSeveralLinesBecomeOne) {
  EXPECT_EQ(Say(""), "");
  EXPECT_FALSE(result.ran);
  EXPECT_FALSE(result.clear_input);
  Say("\r\n");
  EXPECT_FALSE(result.ran);
  EXPECT_TRUE(View().empty());
  Say("как\r\nдела\r\n");
  EXPECT_EQ(View().at(0), "Как дела.");
}

TEST_F(Turn, EmptyPoolGivesAnEmptyReplyAndTheNextTurnLearnsNothing) {
  Put("W2.Dat", {});
  Warm();
  EXPECT_EQ(Reply(), "");
  EXPECT_EQ(Transcript().back(), "CPU:     ");
  Say("новое");
  EXPECT_TRUE(fs.writes.empty());
}

TEST_F(Turn, FailureStopsTheTurnWhereItHappened) {
  struct Case {
    const char* name;
    const char* phrase;
    std::function<void(Turn&)> breakage;
    const char* message;
    const char* current_reply;  // what the turn left in current_reply
  };
  const Case cases[] = {
      {"repeat pool missing", "Начнём.", [](Turn& t) { t.fs.files.erase(t.PathOf("Povtor.Dat")); },
       "Cannot open file Base\\Povtor.Dat", "Ясно."},
      {"insult pool missing", "ты дура", [](Turn& t) { t.fs.files.erase(t.PathOf("X.Dat")); },
       "Cannot open file Base\\X.Dat", "Ясно."},
      {"association file unreadable", "что",
       [](Turn& t) { t.fs.unreadable.insert(t.PathOf("Words.Dat")); },
       "Cannot open file Base\\Words.Dat", "Ясно."},
      {"statement pool missing", "что", [](Turn& t) { t.fs.files.erase(t.PathOf("W2.Dat")); },
       "Cannot open file Base\\W2.Dat", "Ясно."},
      {"pool learning cannot save", "что",
       [](Turn& t) {
         t.Put("W2.Dat", {"Другое."});
         t.fs.unwritable.insert(t.PathOf("W2.Dat"));
       },
       "Cannot create file Base\\W2.Dat", "Другое."},
      {"association learning cannot save", "что",
       [](Turn& t) {
         t.Put("W2.Dat", {"Другое."});
         t.fs.unwritable.insert(t.PathOf("Words.Dat"));
       },
       "Cannot create file Base\\Words.Dat", "Другое."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Turn& t = *this;
    fs.unreadable.clear();
    fs.unwritable.clear();
    conversation.NewDialogue();
    PutDefaultKnowledge();
    Warm();
    c.breakage(t);
    EXPECT_EQ(Say(c.phrase), c.message);
    EXPECT_FALSE(result.clear_input);
    EXPECT_EQ(Reply(), c.current_reply);
    EXPECT_EQ(LastReply(), "Ясно.");
    EXPECT_EQ(View().size(), 2u);  // nothing of the failed turn is shown
    EXPECT_EQ(Transcript().size(), 2u);
    EXPECT_TRUE(fs.locked.empty());
  }
  // Pool learning saved before association learning failed stays saved.
  EXPECT_EQ(Lines("W2.Dat"), (Lines_{"Другое.", "Что."}));
}

TEST_F(Turn, CpuCpuAnswersTheExchangeBufferAndWritesTheReply) {
  Warm();
  fs.files["Txt.Dat"] = Cp("Как дела\n");
  conversation.ChooseCpuCpu();
  ASSERT_TRUE(conversation.ReadExchange().ok());
  EXPECT_EQ(conversation.exchange_buffer(), Cp("Как дела\r\n"));
  EXPECT_EQ(Say("набранный текст"), "");
  EXPECT_EQ(View().back(), "Ясно.");
  EXPECT_EQ(View().at(View().size() - 2), "Как дела.");
  EXPECT_EQ(fs.files["Txt.Dat"], Cp("Ясно.\r\n"));
  EXPECT_TRUE(result.clear_input);

  // The insult list is never replaced by exchange text.
  conversation.ChooseCpuUser();
  Say("ты дура");
  EXPECT_EQ(Reply(), "Не груби.");
}

// A phrase read from the exchange file is taken as the input field would
// hold it: one line, no control character but the tab nor escape sequence,
// 255 characters at most; what a turn learns and logs of it is no longer.
TEST_F(Turn, CpuCpuExchangedPhraseFollowsTheInputFieldsRules) {
  const std::string long_line(65'000, 'a');
  const struct {
    const char* what;
    std::string file;
    std::string buffer;
  } cases[] = {
      {"a line of 65,000 characters", long_line + "\r\n", std::string(255, 'a') + "\r\n"},
      {"controls",
       std::string("a\0b\x1b", 4) + "]0;T\x07"
                                    "c\x7f\td\x98"
                                    "e\r\n",
       "abc\tde\r\n"},
      {"an arrow key's sequence", Cp("Прив\x1b[D\x1b[Cет\r\n"), Cp("Привет\r\n")},
      {"several lines", "one\ntwo\rthree\r\n", "one two three\r\n"},
      {"controls before the cut", std::string(300, '\x7f') + "x", "x\r\n"},
  };
  Warm();
  conversation.ChooseCpuCpu();
  for (const auto& c : cases) {
    fs.files["Txt.Dat"] = c.file;
    ASSERT_TRUE(conversation.ReadExchange().ok()) << c.what;
    EXPECT_EQ(conversation.exchange_buffer(), c.buffer) << c.what;
  }
  fs.files["Txt.Dat"] = long_line;
  ASSERT_TRUE(conversation.ReadExchange().ok());
  EXPECT_EQ(Say(""), "");
  for (const char* file : {"W1.Dat", "W2.Dat", "Words.Dat"}) {
    for (const std::string& line : Lines(file)) {
      EXPECT_LT(line.size(), 600u) << file;
    }
  }
  for (const std::string& line : Transcript()) EXPECT_LT(line.size(), 300u);
}

TEST_F(Turn, CpuCpuReplyThatCannotBeWrittenIsShownButNotTaken) {
  Put("W2.Dat", {"Первый."});
  Warm();
  Put("W2.Dat", {"Второй."});
  conversation.ChooseCpuCpu();
  fs.files["Txt.Dat"] = Cp("что\r\n");
  ASSERT_TRUE(conversation.ReadExchange().ok());
  // "\" separates folders; there is no such folder.
  conversation.SetExchangePath(Cp("нет\\папки\\Txt.Dat"));
  EXPECT_EQ(Say(""), "Cannot create file нет\\папки\\Txt.Dat");
  EXPECT_EQ(View().back(), "Второй.");
  EXPECT_EQ(Transcript().back(), "CPU:     Второй.");
  EXPECT_EQ(Utf(conversation.exchange_buffer()), "Второй.\r\n");
  EXPECT_EQ(LastReply(), "Первый.");
  EXPECT_FALSE(result.clear_input);
}

// An exchange path set to a file of the knowledge folder is neither read nor
// written: no knowledge file is ever replaced by one reply.
TEST_F(Turn, CpuCpuExchangeNeverTouchesAKnowledgeFile) {
  Warm();
  conversation.ChooseCpuCpu();
  fs.files["Txt.Dat"] = Cp("что\r\n");
  ASSERT_TRUE(conversation.ReadExchange().ok());
  for (const char* path :
       {"root\\Base\\Words.Dat", "root/Base/Log.Dornel", "root\\Base\\New.Dat"}) {
    conversation.SetExchangePath(path);
    const std::string before = conversation.exchange_buffer();
    fs.reads.clear();
    EXPECT_EQ(conversation.ReadExchange().MessageWithReason(),
              std::string("Cannot open file ") + path + ": it is a file of the knowledge folder");
    EXPECT_EQ(conversation.exchange_buffer(), before) << path;
    EXPECT_EQ(fs.reads, std::vector<std::string>{}) << path;

    EXPECT_EQ(conversation.RunTurn("", &result).MessageWithReason(),
              std::string("Cannot create file ") + path + ": it is a file of the knowledge folder");
    for (const auto& [file, bytes] : fs.files) {
      EXPECT_NE(bytes, conversation.exchange_buffer()) << file << " holds the reply";
    }
  }
  EXPECT_EQ(fs.files.count(PathOf("New.Dat")), 0u);
}

TEST_F(Turn, ModeCommandsAddTealServiceLines) {
  conversation.ChooseCpuCpu();
  conversation.ChooseCpuCpu();
  conversation.ChooseCpuUser();
  EXPECT_EQ(View(),
            (Lines_{"Сервис:   // Режим диалога Cpu\\Cpu.", "Сервис:   // Режим диалога Cpu\\Cpu.",
                    "Сервис:   // Режим диалога Cpu\\User.", ""}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(conversation.dialogue_view().LineColour(i), kTeal);
  EXPECT_TRUE(Transcript().empty());
  EXPECT_EQ(conversation.mode(), DialogueMode::kCpuUser);
}

// The built-in word lists as a turn meets them: an insult is answered from
// the insult pool, a topic word keeps the reply as it was (none yet in a new
// dialogue), a farewell (the whole phrase, with its end punctuation) ends the
// dialogue. The first and last entry of each list are among the cases.
TEST(WordLists, PhrasesTakenForInsultsTopicsAndFarewells) {
  struct Case {
    const char* phrase;
    const char* reply;
    bool farewell;
  };
  const Case cases[] = {
      {"бля буду", "Не груби.", false},
      {"ну ты уёбище", "Не груби.", false},
      {"ты дура", "Не груби.", false},
      {"ты ддура", "Ясно.", false},  // the matcher walks the phrase once
      {"ты гад", "Ясно.", false},    // "ГАД" counts only before a space or a sign
      {"ты гад!", "Не груби.", false},
      {"гад, уходи", "Не груби.", false},
      {"я сотру тебя", "Не груби.", false},
      {"добрый вечер", "Ясно.", false},
      {"как твоё имя?", "", false},
      {"имя?", "Ответ на вопрос.", false},
      {"меня зовут Петя", "", false},
      {"какой ты человек", "", false},
      {"алоха", "Ясно.", true},
      {"Прощай!", "Ясно.", true},
      {"до свидания.", "Ясно.", true},
      {"ну пока", "Ясно.", true},
      {"пока?", "Ответ на вопрос.", false},
      {"пока, друг", "Ясно.", false},
      {"прощай, друг!", "Ясно.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phrase);
    FakeFileSystem fs;
    PutDefaultKnowledge(fs);
    FakeClock clock;
    clock.now = SeedForDieRoll(2);
    KnowledgeFolder folder(fs, "root");
    Conversation conversation(folder, clock);
    TurnResult result;
    ASSERT_TRUE(conversation.RunTurn(Cp(c.phrase), &result).ok());
    EXPECT_EQ(Utf(conversation.memory().current_reply), c.reply);
    EXPECT_EQ(result.farewell, c.farewell);
  }
}

}  // namespace
}  // namespace sobesednik
