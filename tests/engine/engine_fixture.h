// EngineFixture: a conversation on an in-memory knowledge folder with a clock
// the test sets, and helpers that speak UTF-8 so tests read naturally.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/conversation.h"
#include "engine/random.h"
#include "knowledge/cp1251.h"
#include "knowledge/knowledge_folder.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_file_system.h"

namespace sobesednik {

inline std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }
inline std::string Utf(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

// A time of day from which the first draw Random(6) + 1 of a turn, the die
// roll, comes out as `roll`.
inline uint32_t SeedForDieRoll(int roll) {
  for (uint32_t seed = 0;; ++seed) {
    Random random;
    random.Reseed(seed);
    if (random.Next(6) + 1 == roll) return seed;
  }
}

class EngineFixture : public ::testing::Test {
 public:
  EngineFixture() {
    PutDefaultKnowledge();
    clock.now = SeedForDieRoll(2);  // no long-phrase reply unless a test asks for one
  }

  // One line per pool, so every draw is known.
  void PutDefaultKnowledge() {
    Put("Words.Dat", {"Ассоциации: КЛЮЧ^ответ;"});
    Put("W1.Dat", {"Ответ на вопрос."});
    Put("W2.Dat", {"Ясно."});
    Put("Povtor.Dat", {"Ты повторяешься."});
    Put("X.Dat", {"Не груби."});
    Put("BigString.Dat", {"Длинно."});
    Put("Pause.Dat", {"Ты здесь?"});
    Put("Log.Dornel", {});
  }

  static std::string PathOf(const std::string& file) { return "root/Base/" + file; }

  // Writes a knowledge file as plain CP1251 text with CR LF line ends.
  void Put(const std::string& file, const std::vector<std::string>& utf8_lines) {
    std::string text;
    for (const std::string& line : utf8_lines) text += Cp(line) + "\r\n";
    fs.files[PathOf(file)] = text;
  }

  // The entries of a knowledge file as the program reads it, in UTF-8.
  std::vector<std::string> Lines(const std::string& file) {
    LineList list;
    EXPECT_TRUE(folder.Load("Base\\" + file, &list).ok()) << file;
    std::vector<std::string> lines;
    for (const std::string& line : list.lines()) lines.push_back(Utf(line));
    return lines;
  }

  // One reply turn on a UTF-8 phrase; the message of a failure, or "".
  std::string Say(std::string_view utf8) {
    const Status s = conversation.RunTurn(Cp(utf8), &result);
    return s.ok() ? "" : Utf(s.message());
  }

  std::string Reply() const { return Utf(conversation.state().CurrentReply); }
  std::string LastReply() const { return Utf(conversation.state().LastReply); }

  std::vector<std::string> View() const {
    std::vector<std::string> lines;
    const DialogView& view = conversation.dialog_view();
    for (int i = 0; i < view.Count(); ++i) lines.push_back(Utf(view.Line(i)));
    return lines;
  }

  std::vector<std::string> Transcript() const {
    std::vector<std::string> lines;
    for (const std::string& line : conversation.transcript().lines()) lines.push_back(Utf(line));
    return lines;
  }

  FakeFileSystem fs;
  FakeClock clock;
  KnowledgeFolder folder{fs, "root"};
  Conversation conversation{folder, clock};
  TurnResult result;
};

}  // namespace sobesednik
