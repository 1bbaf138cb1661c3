// The explanation of a turn against real turns on the same small folder: the
// rule it names is the one that answers, the answers it lists are exactly
// those the draw gives, and it changes nothing.
#include "engine/turn_explanation.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/conversation.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_knowledge_folder.h"

namespace sobesednik {
namespace {

class TurnExplanations : public ::testing::Test, public FakeKnowledgeFolder {
 protected:
  TurnExplanations() {
    Put("Words.Dat", {
                         "Ассоциации",                   // 0: never scanned
                         "УТРО^Доброе!;Утро!;",          // 1
                         "КОТ^",                         // 2: no answers yet
                         "ДОБРОЕ УТРО^И тебе доброе.;",  // 3: holds the key of line 1
                         "А;Б^x;y;",                     // 4: a ";" in the key
                         "КОТ^Мяу.;",                    // 5
                     });
    Put("W2.Dat", {"Ясно.", "Понятно."});
  }

  TurnExplanation Explain(std::string_view utf8) {
    TurnExplanation explanation;
    EXPECT_TRUE(ExplainTurn(folder, Cp(utf8), &explanation).ok()) << utf8;
    return explanation;
  }

  // Every reply the first turn after start gives `utf8` over many seeds, on
  // the files as they are now.
  std::set<std::string> RealReplies(std::string_view utf8) {
    const auto files = fs.files;
    std::set<std::string> replies;
    for (uint32_t seed = 0; seed < 300; ++seed) {
      fs.files = files;
      FakeClock clock;
      clock.now = seed * 7919;
      Conversation turn(folder, clock);
      TurnResult result;
      EXPECT_TRUE(turn.RunTurn(Cp(utf8), &result).ok()) << utf8;
      replies.insert(Utf(turn.memory().current_reply));
    }
    fs.files = files;
    return replies;
  }

  static std::set<std::string> Utf8Set(const std::vector<std::string>& cp1251) {
    std::set<std::string> set;
    for (const std::string& text : cp1251) set.insert(Utf(text));
    return set;
  }
};

TEST_F(TurnExplanations, NamesTheRuleThatAnswersAndWhatItDrawsFrom) {
  struct Case {
    const char* phrase;
    TurnRule rule;
    int line;         // of the insult list or of Words.Dat
    const char* key;  // the key that answers
    std::set<std::string> replies;
  };
  const std::vector<Case> cases = {
      {"доброе утро", TurnRule::kAssociation, 1, "УТРО", {"Доброе!", "Утро!"}},
      // A line without answers is passed over, as the lookup passes it.
      {"кот пришёл", TurnRule::kAssociation, 5, "КОТ", {"Мяу."}},
      // The ";" of the key count as answers: the draw's second one starts
      // inside the key.
      {"а;б", TurnRule::kAssociation, 4, "А;Б", {"x", "Б^x", "y"}},
      {"ты дура", TurnRule::kInsult, 21, "ДУРА", {"Не груби."}},
      // A topic word decides only when no association answers.
      {"у мамы утро", TurnRule::kAssociation, 1, "УТРО", {"Доброе!", "Утро!"}},
      {"как твоё имя", TurnRule::kTopicStop, -1, "", {""}},
      {"что нового?", TurnRule::kPool, -1, "", {"Ответ на вопрос."}},
      {"ну и ну", TurnRule::kPool, -1, "", {"Ясно.", "Понятно."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phrase);
    const TurnExplanation e = Explain(c.phrase);
    EXPECT_EQ(e.rule, c.rule);
    EXPECT_EQ(RealReplies(c.phrase), c.replies);
    if (c.rule == TurnRule::kInsult) {
      EXPECT_EQ(e.insult.line, c.line);
      EXPECT_EQ(Utf(e.insult.key), c.key);
    }
    if (c.rule == TurnRule::kAssociation) {
      EXPECT_EQ(e.association.line, c.line);
      EXPECT_EQ(Utf(e.association.key), c.key);
      EXPECT_EQ(Utf8Set(e.answers), c.replies);
    }
  }
  EXPECT_EQ(Utf(Explain("у мамы утро").topic.key), "МАМЫ");
  EXPECT_EQ(Explain("у мамы утро").topic.line, 12);
  EXPECT_STREQ(Explain("что нового?").pool, "Base\\W1.Dat");
  EXPECT_STREQ(Explain("ну и ну").pool, "Base\\W2.Dat");
  EXPECT_EQ(Explain("").rule, TurnRule::kNone);
}

TEST_F(TurnExplanations, ListsTheLaterLinesTheAnsweringOneOutranks) {
  const TurnExplanation e = Explain("доброе утро, кот");
  ASSERT_EQ(e.association.line, 1);
  std::vector<std::pair<int, std::string>> outranked;
  for (const FoundKey& key : e.outranked) outranked.emplace_back(key.line, Utf(key.key));
  // Line 2 has no answers: it loses nothing.
  EXPECT_EQ(outranked, (std::vector<std::pair<int, std::string>>{{3, "ДОБРОЕ УТРО"}, {5, "КОТ"}}));
  EXPECT_TRUE(Explain("кот").outranked.empty());
}

TEST_F(TurnExplanations, SaysWhetherThePoolHoldsThePhraseAndWhenTheDieDecides) {
  EXPECT_TRUE(Explain("понятно").pool_holds_phrase);
  EXPECT_FALSE(Explain("ясно").pool_holds_phrase);  // line 0 is never compared

  // 109 characters and the added full stop make a long phrase; 108 do not.
  EXPECT_EQ(Explain(std::string(109, 'a')).long_phrase_faces, 4);
  EXPECT_EQ(Explain(std::string(108, 'a')).long_phrase_faces, 0);
  EXPECT_EQ(Explain(std::string(109, 'a')).rule, TurnRule::kPool);
}

TEST_F(TurnExplanations, ChangesNothingAndFailsAsTheTurnWould) {
  const auto files = fs.files;
  fs.writes.clear();
  for (const char* phrase : {"доброе утро", "понятно", "что нового?", "как твоё имя"}) {
    Explain(phrase);
  }
  EXPECT_EQ(fs.files, files);
  EXPECT_TRUE(fs.writes.empty());

  fs.files.erase(PathOf("Words.Dat"));
  TurnExplanation e;
  const Status s = ExplainTurn(folder, Cp("привет"), &e);
  EXPECT_EQ(Utf(s.message()), "Cannot open file Base\\Words.Dat");
  // An insult answers before the association file is read.
  EXPECT_TRUE(ExplainTurn(folder, Cp("ты дура"), &e).ok());
}

}  // namespace
}  // namespace sobesednik
