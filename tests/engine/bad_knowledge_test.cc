// A reply turn over hostile knowledge files on the real file system: huge,
// binary, malformed or deeply nested files give a sound reply or a clear
// error, never a crash, a hang or a lost file.
#include <gtest/gtest.h>

#include <random>

#include "engine/conversation.h"
#include "knowledge/knowledge_folder.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/temp_folder.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

// Runs reply turns over a temporary folder in which every knowledge file starts with two plain
// lines. Each case then replaces one file with random bytes, deep nesting, truncated RTF, an
// overlong key line, NUL bytes or nothing. RandomBytes makes repeatable noise: each 32-bit draw of
// a seeded mt19937 fills four bytes, lowest first. Each case builds a new folder and conversation
// and runs three phrases, one of them 100,000 characters long. It expects every turn to succeed
// and clear the input, then checks that Words.Dat, W1.Dat and W2.Dat still load. Files damaged by
// an earlier case stay damaged for the later ones.
std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; i += 4) {
    const uint32_t word = generator();
    // The bound on i + j lets a size that is not a multiple of four use only part of the last
    // draw.
    for (size_t j = 0; j < 4 && i + j < size; ++j)
      bytes[i + j] = static_cast<char>(word >> (8 * j));
  }
  return bytes;
}

class BadKnowledge : public ::testing::Test {
 protected:
  BadKnowledge() {
    for (const char* name :
         {"Words.Dat", "W1.Dat", "W2.Dat", "Povtor.Dat", "X.Dat", "BigString.Dat", "Pause.Dat"}) {
      Write(name, Utf8ToCp1251("Строка.\r\nВторая?\r\n"));
    }
    Write("Log.Dornel", "");
  }

  void Write(const std::string& name, const std::string& bytes) {
    root_.Write("Base/" + name, bytes);
  }

  TempFolder root_;
};

TEST_F(BadKnowledge, TurnsGiveAReplyOrAClearErrorAndLoseNoFile) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
  };
  // A million opening braces with none closed, then a hex escape.
  const std::string nested = "{\\rtf1 " + std::string(1'000'000, '{') + "\\'e0";
  const Case cases[] = {
      {"100 MB of random bytes as the insult pool", "X.Dat", RandomBytes(100u << 20, 1)},
      {"a binary statement pool", "W2.Dat", RandomBytes(1u << 20, 3)},
      {"a binary association file", "Words.Dat", RandomBytes(1u << 20, 2)},
      {"a million nested groups", "Words.Dat", nested},
      {"truncated RTF", "W2.Dat", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\'c0\\'"},
      {"a key line of 100,000 characters", "Words.Dat",
       "h\r\n" + std::string(100'000, 'K') + "^" + std::string(100'000, 'a') + ";\r\n"},
      {"NUL bytes inside lines", "W2.Dat", std::string("a\0b\r\n\0\r\n", 7)},
      {"an empty association file", "Words.Dat", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.file, c.bytes);
    FakeClock clock;
    KnowledgeFolder folder(DefaultFileSystem(), root_.path());
    Conversation conversation(folder, clock);
    const std::string long_phrase(100'000, 'K');
    for (const std::string& phrase :
         {Utf8ToCp1251("начнём"), Utf8ToCp1251("ты дура"), long_phrase}) {
      TurnResult result;
      const Status s = conversation.RunTurn(phrase, &result);
      EXPECT_TRUE(s.ok()) << s.message();
      EXPECT_TRUE(result.clear_input);
    }
    // Every file still loads after the turns.
    for (const char* name : {"Base\\Words.Dat", "Base\\W1.Dat", "Base\\W2.Dat"}) {
      LineList list;
      EXPECT_TRUE(folder.Load(name, &list).ok()) << name;
    }
  }
}

}  // namespace
}  // namespace sobesednik
