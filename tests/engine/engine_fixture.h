// EngineFixture: a conversation on an in-memory knowledge folder
// (FakeKnowledgeFolder) with a clock the test sets, and helpers that speak
// UTF-8 so tests read naturally.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/conversation.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_knowledge.h"
#include "tests/fakes/fake_knowledge_folder.h"

namespace sobesednik {

class EngineFixture : public ::testing::Test, public FakeKnowledgeFolder {
 public:
  EngineFixture() {
    clock.now = SeedForDieRoll(2);  // no long-phrase reply unless a test asks for one
  }

  // One reply turn on a UTF-8 phrase; the message of a failure, or "".
  std::string Say(std::string_view utf8) {
    const Status s = conversation.RunTurn(Cp(utf8), &result);
    return s.ok() ? "" : Utf(s.message());
  }

  std::string Reply() const { return Utf(conversation.memory().current_reply); }
  std::string LastReply() const { return Utf(conversation.memory().last_reply); }

  std::vector<std::string> View() const {
    std::vector<std::string> lines;
    const DialogueView& view = conversation.dialogue_view();
    for (int i = 0; i < view.Count(); ++i) lines.push_back(Utf(view.Line(i)));
    return lines;
  }

  std::vector<std::string> Transcript() const {
    std::vector<std::string> lines;
    for (const std::string& line : conversation.transcript().CopyLines())
      lines.push_back(Utf(line));
    return lines;
  }

  FakeClock clock;
  Conversation conversation{folder, clock};
  TurnResult result;
};

}  // namespace sobesednik
