// One hostile text at every door a phrase comes in by learns the same
// files: a console line, the exchange file, and the input field's text
// as both views keep it (the field rule, then the window's model), each
// equal to a plain turn on the phrase the rule makes; and `learn` learns
// from a text holding it what it learns from the text of that phrase. The
// Qt view pastes the same texts into its real field in its own test, and
// the Win32 field's rule is given them in its own.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "console/console_front_end.h"
#include "engine/conversation.h"
#include "engine/typed_phrase.h"
#include "learning/dialogue_text.h"
#include "learning/learner.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_knowledge.h"
#include "tests/fakes/fake_knowledge_folder.h"
#include "tests/fakes/hostile_text.h"
#include "tests/fakes/test_pipe.h"
#include "text/cp1251.h"
#include "window/main_window_model.h"

namespace sobesednik {
namespace {

// Said before the hostile text, so that it is learned after a reply.
constexpr const char* kOpening = "начнём";

// A dialogue at one door: a fresh knowledge folder and conversation on a
// clock that draws the same numbers at every door.
struct Door : FakeKnowledgeFolder {
  Door() { clock.now = SeedForDieRoll(2); }
  FakeClock clock;
  Conversation conversation{folder, clock};
};

std::map<std::string, std::string> ByPlainTurns(const std::string& phrase) {
  Door door;
  TurnResult result;
  EXPECT_TRUE(door.conversation.RunTurn(Cp(kOpening), &result).ok());
  EXPECT_TRUE(door.conversation.RunTurn(phrase, &result).ok());
  return LearnedFiles(door.fs);
}

std::map<std::string, std::string> ByConsole(const std::string& utf8) {
  Door door;
  TestPipe in, out, err;
  in.DontWaitOnRead();
  ConsoleFrontEnd front_end(door.conversation, door.clock, in.read_end(), out.write_end(),
                            err.write_end());
  front_end.Begin();
  for (const std::string& line : {std::string(kOpening), utf8}) {
    EXPECT_TRUE(in.Write(line + "\n"));
    EXPECT_EQ(front_end.Step(true), std::nullopt);
  }
  return LearnedFiles(door.fs);
}

std::map<std::string, std::string> ByExchange(const std::string& utf8) {
  Door door;
  door.conversation.ChooseCpuCpu();
  TurnResult result;
  for (const std::string& text : {std::string(kOpening), utf8}) {
    // An exchange file holds CP1251: what CP1251 cannot hold never gets there.
    std::string cp1251;
    for (const char32_t c : Characters(text)) {
      if (const int byte = UnicodeToCp1251(c); byte >= 0) cp1251 += static_cast<char>(byte);
    }
    door.fs.files["Txt.Dat"] = cp1251 + "\r\n";
    EXPECT_TRUE(door.conversation.ReadExchange().ok());
    EXPECT_TRUE(door.conversation.RunTurn("", &result).ok());
  }
  return LearnedFiles(door.fs);
}

// The field shows what it keeps of the pasted text in *shown (UTF-8): what
// the user sees is what the engine gets.
std::map<std::string, std::string> ByInputField(const std::string& utf8, std::string* shown) {
  Door door;
  MainWindowModel model(door.conversation, door.clock);
  model.StartupLoadTick();
  for (const std::string& text : {std::string(kOpening), utf8}) {
    const std::u16string utf16 = Utf16(Characters(text));
    shown->clear();
    for (const char16_t c : KeepTypedField(utf16, utf16.size()).text) {
      *shown += Cp1251ToUtf8(std::string(1, static_cast<char>(UnicodeToCp1251(c))));
    }
    model.InputChanged(*shown);
    model.Say();
  }
  return LearnedFiles(door.fs);
}

// What `learn` learns from a text (UTF-8 or CP1251) whose lines are the
// opening and `line`.
std::map<std::string, std::string> ByLearn(const std::string& line, bool utf8) {
  Door door;
  std::string text = std::string(kOpening) + "\n" + line + "\n";
  if (!utf8) {
    std::string cp1251;
    for (const char32_t c : Characters(text)) {
      if (const int byte = UnicodeToCp1251(c); byte >= 0) cp1251 += static_cast<char>(byte);
    }
    text = cp1251;
  }
  TextToLearn texts[] = {{"", "text", FileBytes(text)}};
  PhraseList phrases;
  EXPECT_TRUE(MakePhrases(door.fs, texts, &phrases).ok());
  LearnCounts counts;
  bool stopped = false;
  EXPECT_TRUE(LearnPhrases(door.folder, phrases, LearnOptions{}, &counts, &stopped).ok());
  return LearnedFiles(door.fs);
}

TEST(TypedPhraseDoors, OneHostileTextLearnsTheSameAtEveryDoor) {
  for (const HostileText& text : HostileTexts()) {
    SCOPED_TRACE(text.what);
    ASSERT_EQ(Cp1251ToUtf8(TypedPhraseFromUtf8(text.utf8)), text.phrase);
    const auto expected = ByPlainTurns(Cp(text.phrase));
    // The phrase was learned, and nothing of the hostile bytes.
    ASSERT_NE(expected.at("W2.Dat"), LearnedFiles(Door().fs).at("W2.Dat"));
    for (const auto& [file, bytes] : expected) {
      EXPECT_EQ(bytes.find_first_of(std::string("\x1b\x07\x7f\x98\0", 5)), std::string::npos)
          << file;
    }
    EXPECT_EQ(ByConsole(text.utf8), expected) << "the console";
    EXPECT_EQ(ByExchange(text.utf8), expected) << "the exchange";
    std::string shown;
    EXPECT_EQ(ByInputField(text.utf8, &shown), expected) << "the input field";
    EXPECT_EQ(shown, text.phrase) << "the input field";

    const auto learned = ByLearn(text.phrase, true);
    ASSERT_NE(learned.at("W2.Dat"), LearnedFiles(Door().fs).at("W2.Dat"));
    EXPECT_EQ(ByLearn(text.utf8, true), learned) << "learn, UTF-8";
    EXPECT_EQ(ByLearn(text.utf8, false), learned) << "learn, CP1251";
  }
}

}  // namespace
}  // namespace sobesednik
