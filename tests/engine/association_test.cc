// Association lookup and learning on small association files: which line
// answers, which answers a draw can give, and what learning writes.
#include "engine/association.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/phrase.h"
#include "tests/engine/engine_fixture.h"

namespace sobesednik {
namespace {

// Checks association lookup and learning against small Words.Dat contents held in the fake folder.
// PossibleReplies fills the file, runs the lookup once for each of 200 seeds and gathers the
// distinct replies, so a case's expected set names the answers the draws reached, and an empty set
// means no line answered. AfterLearning fills the file, runs one learning step and returns the
// file's lines. On the way it checks that no lock is left and that the file was written once when
// its lines changed and not at all otherwise. Each table case is traced by name, so a failure
// shows which rule broke.
class Associations : public EngineFixture {
 protected:
  // Every reply the lookup can give for `phrase` over many seeds; an empty
  // set when no line answers.
  std::set<std::string> PossibleReplies(const std::vector<std::string>& words, const char* phrase) {
    Put("Words.Dat", words);
    std::set<std::string> replies;
    for (uint32_t seed = 0; seed < 200; ++seed) {
      // A fresh state and generator each round make every draw depend on its seed alone, not on
      // earlier rounds.
      TurnMemory state;
      state.phrase_upper = UpperCased(Cp(phrase));
      // The sentinel shows whether the lookup touched the reply: an unanswered round must leave it
      // exactly as set.
      state.current_reply = "unchanged";
      Random random;
      random.Reseed(seed * 7919);
      LineList scratch;
      bool answered = false;
      EXPECT_TRUE(LookupAssociation(folder, scratch, random, state, &answered).ok());
      if (!answered) {
        EXPECT_EQ(state.current_reply, "unchanged");
        continue;
      }
      // Replies are stored back in UTF-8 so they compare with the table's literals.
      replies.insert(Utf(state.current_reply));
    }
    return replies;
  }

  // The association file after one learning step, which saves it once when
  // it changes anything and not at all otherwise.
  std::vector<std::string> AfterLearning(const std::vector<std::string>& words, const char* phrase,
                                         const char* last_reply) {
    Put("Words.Dat", words);
    TurnMemory state;
    state.phrase_upper = UpperCased(Cp(phrase));
    state.last_reply_upper = UpperCased(Cp(last_reply));
    LineList scratch;
    // Clearing the write record first makes the count checked below cover only this learning step.
    fs.writes.clear();
    EXPECT_TRUE(LearnAssociation(folder, scratch, DisplayForm(Cp(phrase)), state).ok());
    EXPECT_TRUE(fs.locked.empty());
    const std::vector<std::string> after = Lines("Words.Dat");
    // One save when the lines differ from those put in, none when they are equal, so an unchanged
    // file is never rewritten.
    EXPECT_EQ(fs.writes.size(), after == words ? 0u : 1u);
    return after;
  }
};

TEST_F(Associations, KeySeparatorIsTheFirstCaretAfterTheFirstCharacter) {
  // Cp gives one byte per letter here, so the caret after the four letters sits at index 4; in
  // "^K^a;" the leading caret is skipped and the next one, at 2, is found.
  EXPECT_EQ(KeySeparatorOf(Cp("КЛЮЧ^а;")), 4u);
  EXPECT_EQ(KeySeparatorOf("^K^a;"), 2u);
  // A lone caret has nothing after its first character, so no separator is found.
  EXPECT_EQ(KeySeparatorOf("^"), std::string_view::npos);
  EXPECT_EQ(KeySeparatorOf("no key"), std::string_view::npos);
  EXPECT_EQ(KeySeparatorOf(""), std::string_view::npos);
}

TEST_F(Associations, LookupDrawsFromTheFirstAnsweringLine) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    const char* phrase;
    std::set<std::string> replies;
  };
  const Case cases[] = {
      {"every answer can be drawn", {"h", "КЛЮЧ^а;бб;ввв;"}, "вот КЛЮЧ", {"а", "бб", "ввв"}},
      {"line 0 is never examined", {"КЛЮЧ^нет;"}, "КЛЮЧ", {}},
      {"the first of two answering lines wins",
       {"h", "ДРУГОЕ^x;", "ОДИН^первый;", "x", "ДВА^второй;"},
       "ДВА ОДИН",
       {"первый"}},
      {"a key without answers is passed over",
       {"h", "ОДИН^", "ДВА^второй;"},
       "ОДИН ДВА",
       {"второй"}},
      {"lines without a key are skipped", {"h", "", "без ключа", "^", "КЛ^да;"}, "КЛ", {"да"}},
      {"a caret in the first place belongs to the key", {"h", "^К^да;"}, "^К", {"да"}},
      {"a ';' in the key counts as an answer", {"h", "К;Л^а;"}, "К;Л", {"а", "Л^а"}},
      {"an empty answer runs on to the next ';'", {"h", "КЛ^;б;"}, "КЛ", {";б", "б"}},
      {"an answer without its ';' stops at the end of the line", {"h", "КЛ^абв"}, "КЛ", {"абв"}},
      {"text after the last ';' is never drawn", {"h", "КЛ^абв;где"}, "КЛ", {"абв"}},
      {"the matcher's walk is not retried", {"h", "АБ^да;"}, "ААБ", {}},
      {"Latin letters must agree in case", {"h", "HELLO^hi;"}, "hello", {}},
      {"keys are matched against the phrase without end punctuation",
       {"h", "ПРИВЕТ.^да;"},
       "привет",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PossibleReplies(c.words, c.phrase), c.replies);
  }
}

TEST_F(Associations, LookupFailsWhenTheFileCannotBeRead) {
  fs.files.erase(PathOf("Words.Dat"));
  TurnMemory state;
  state.phrase_upper = "X";
  Random random;
  LineList scratch;
  // Starting true lets the test see a failed lookup set the flag back to false.
  bool answered = true;
  const Status s = LookupAssociation(folder, scratch, random, state, &answered);
  EXPECT_EQ(s.message(), "Cannot open file Base\\Words.Dat");
  EXPECT_FALSE(answered);
}

TEST_F(Associations, LearningAddsKeysAndAppendsAnswers) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    const char* phrase;
    const char* last_reply;
    std::vector<std::string> after;
  };
  // A learned key is the phrase upper-cased with '.' added, and an answer is the display form
  // followed by ';'. For example, "как дела" after "Ясно." adds "КАК ДЕЛА.^" and moves
  // "ЯСНО.^Ок.;" to the end as "ЯСНО.^Ок.;Как дела.;".
  const Case cases[] = {
      {"a new key, nothing to answer", {"h"}, "привет", "", {"h", "ПРИВЕТ.^"}},
      {"an empty file: the first key becomes the header line", {}, "привет", "", {"ПРИВЕТ.^"}},
      {"the answer goes to the previous reply's key and the line moves to the end",
       {"h", "ЯСНО.^Ок.;", "ДРУГОЕ^"},
       "как дела",
       "Ясно.",
       {"h", "ДРУГОЕ^", "КАК ДЕЛА.^", "ЯСНО.^Ок.;Как дела.;"}},
      {"a phrase typed with its end mark finds its own key: nothing is learned",
       {"h", "ПРИВЕТ.^", "ЯСНО.^"},
       "Привет.",
       "Ясно.",
       {"h", "ПРИВЕТ.^", "ЯСНО.^"}},
      {"without an end mark the key test never holds: one more identical key",
       {"h", "ПРИВЕТ.^"},
       "привет",
       "",
       {"h", "ПРИВЕТ.^", "ПРИВЕТ.^"}},
      {"the previous reply typed without its mark becomes an answer to itself",
       {"h"},
       "привет",
       "Привет.",
       {"h", "ПРИВЕТ.^Привет.;"}},
      {"of two lines with one key the first is answered",
       {"h", "А.^1;", "А.^2;"},
       "б",
       "а.",
       {"h", "А.^2;", "Б.^", "А.^1;Б.;"}},
      {"a phrase holding ';' becomes two answers",
       {"h", "А.^"},
       "раз; два",
       "а.",
       {"h", "РАЗ; ДВА.^", "А.^Раз; два.;"}},
      {"a key ends at its first '^': a phrase holding '^' does not equal it",
       {"h", "А^Б^"},
       "а^б",
       "",
       {"h", "А^Б^", "А^Б.^"}},
      {"the line whose key is the previous reply is the first whose first '^' follows it",
       {"h", "Х^Й.^", "Х^да;"},
       "в",
       "х",
       {"h", "Х^да;", "В.^", "Х^Й.^В.;"}},
      {"no key equals the previous reply: only the new key",
       {"h", "Б.^"},
       "в",
       "а.",
       {"h", "Б.^", "В.^"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AfterLearning(c.before, c.phrase, c.last_reply), c.after);
  }
}

TEST_F(Associations, LearningStopsWhereItFailsAndKeepsWhatWasSaved) {
  Put("Words.Dat", {"h", "ЯСНО.^"});
  TurnMemory state;
  state.phrase_upper = Cp("ДА");
  state.last_reply_upper = Cp("ЯСНО.");
  LineList scratch;

  // With the folder unlockable, the step fails with the open message.
  fs.unlockable.insert("root/Base");
  EXPECT_EQ(LearnAssociation(folder, scratch, Cp("Да."), state).message(),
            "Cannot open file Base\\Words.Dat");
  fs.unlockable.clear();

  fs.unwritable.insert(PathOf("Words.Dat"));
  // An unwritable file fails the save with the create message.
  EXPECT_EQ(LearnAssociation(folder, scratch, Cp("Да."), state).message(),
            "Cannot create file Base\\Words.Dat");
  fs.unwritable.clear();
  // Neither failure changed the file or left a lock behind.
  EXPECT_EQ(Lines("Words.Dat"), (std::vector<std::string>{"h", "ЯСНО.^"}));
  EXPECT_TRUE(fs.locked.empty());
}

}  // namespace
}  // namespace sobesednik
