// EngineFixture: a conversation on an in-memory knowledge folder with a clock
// the test sets, and helpers that speak UTF-8 so tests read naturally.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/conversation.h"
#include "knowledge/knowledge_folder.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/fake_knowledge.h"

namespace sobesednik {

class EngineFixture : public ::testing::Test {
 public:
  EngineFixture() {
    PutDefaultKnowledge();
    clock.now = SeedForDieRoll(2);  // no long-phrase reply unless a test asks for one
  }

  void PutDefaultKnowledge() { sobesednik::PutDefaultKnowledge(fs); }

  static std::string PathOf(const std::string& file) { return FakeKnowledgePath(file); }

  // Writes a knowledge file as plain CP1251 text with CR LF line ends.
  void Put(const std::string& file, const std::vector<std::string>& utf8_lines) {
    PutKnowledgeFile(fs, file, utf8_lines);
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
