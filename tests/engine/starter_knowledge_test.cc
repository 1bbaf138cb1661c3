// The starter knowledge of the source tree's "Base": every association key
// answers its own example phrase through a real reply turn, no key hides
// behind an earlier one or behind a built-in word list, and the files keep
// the rules a hand editor can break (answer length, the code page, the key
// form). The example phrases, one per key, are in starter_phrases.txt next to
// this file: a phrase as people type it, a tab, and the key that must answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/association.h"
#include "engine/conversation.h"
#include "engine/phrase.h"
#include "engine/step_matcher.h"
#include "engine/word_lists.h"
#include "knowledge/knowledge_folder.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/fake_knowledge.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

namespace fs = std::filesystem;

const char* const kStarterFiles[] = {"Words.Dat", "W1.Dat",        "W2.Dat",    "Povtor.Dat",
                                     "X.Dat",     "BigString.Dat", "Pause.Dat", "Log.Dornel"};
const char* const kPools[] = {"W1.Dat", "W2.Dat",        "Povtor.Dat",
                              "X.Dat",  "BigString.Dat", "Pause.Dat"};

// The keys whose answers say goodbye: the only ones a farewell may meet.
const std::set<std::string> kGoodbyeKeys = {"АЛОХА",      "ПОКА",     "ДО ЗАВТРА", "ДО СВИДАНИЯ",
                                            "ДО СКОРОГО", "ДОСВИДАН", "ПОКЕДОВА",  "ПРОЩАЙ"};

std::string SourceDir() {
  const char* dir = std::getenv("SOBESEDNIK_SOURCE_DIR");
  return dir == nullptr ? std::string() : std::string(dir);
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One line of the association file, split as the lookup splits it.
struct KeyLine {
  std::string key;                   // CP1251
  std::vector<std::string> answers;  // CP1251, without their ";"
};

// A fake folder holding the starter files byte for byte.
class StarterKnowledge : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(SourceDir().empty()) << "SOBESEDNIK_SOURCE_DIR is not set";
    for (const char* file : kStarterFiles) {
      const fs::path path = fs::path(SourceDir()) / "Base" / file;
      ASSERT_TRUE(fs::exists(path)) << path;
      starter_[FakeKnowledgePath(file)] = ReadBytes(path);
    }
    fake_.files = starter_;
    ASSERT_TRUE(folder_.Load("Base\\Words.Dat", &words_).ok());
    for (int i = 1; i < words_.Count(); ++i) {
      const std::string line(words_.Entry(i));
      const size_t separator = KeySeparatorOf(line);
      ASSERT_NE(separator, std::string::npos) << "line " << i << " has no key";
      ASSERT_EQ(line.back(), ';') << "line " << i << " does not end its last answer";
      KeyLine key_line{line.substr(0, separator), {}};
      std::string answer;
      for (size_t c = separator + 1; c < line.size(); ++c) {
        if (line[c] == ';') {
          key_line.answers.push_back(answer);
          answer.clear();
        } else {
          answer += line[c];
        }
      }
      lines_.push_back(std::move(key_line));
    }
  }

  // The pool or file as the program reads it.
  LineList Load(const std::string& file) {
    LineList list;
    EXPECT_TRUE(folder_.Load("Base\\" + file, &list).ok()) << file;
    return list;
  }

  // The key of the first line the lookup would answer `upper` with, or "".
  std::string FirstKeyFound(const std::string& upper) const {
    for (const KeyLine& line : lines_) {
      if (StepMatch(line.key, upper)) return line.key;
    }
    return {};
  }

  const KeyLine* LineOf(const std::string& key) const {
    for (const KeyLine& line : lines_) {
      if (line.key == key) return &line;
    }
    return nullptr;
  }

  std::map<std::string, std::string> starter_;
  FakeFileSystem fake_;
  KnowledgeFolder folder_{fake_, "root"};
  LineList words_;
  std::vector<KeyLine> lines_;
};

// The table: one example phrase a key, each said as the first phrase to a
// program that has just started on the starter files.
TEST_F(StarterKnowledge, EveryKeyAnswersItsOwnExamplePhrase) {
  std::ifstream table(fs::path(SourceDir()) / "tests" / "engine" / "starter_phrases.txt");
  ASSERT_TRUE(table.good());
  std::map<std::string, int> rows_of_key;
  std::string row;
  int rows = 0;
  while (std::getline(table, row)) {
    if (row.empty()) continue;
    ++rows;
    const size_t tab = row.find('\t');
    ASSERT_NE(tab, std::string::npos) << "row " << rows << ": " << row;
    const std::string phrase = row.substr(0, tab);
    const std::string key = Cp(row.substr(tab + 1));
    ++rows_of_key[key];
    const KeyLine* line = LineOf(key);
    ASSERT_NE(line, nullptr) << "no line has the key of row " << rows << ": " << row;

    FakeFileSystem fake;
    fake.files = starter_;
    KnowledgeFolder folder(fake, "root");
    FakeClock clock;
    clock.now = SeedForDieRoll(2);
    Conversation conversation(folder, clock);
    TurnResult result;
    ASSERT_TRUE(conversation.RunTurn(Cp(phrase), &result).ok()) << phrase;
    const std::string& reply = conversation.memory().current_reply;
    EXPECT_NE(std::find(line->answers.begin(), line->answers.end(), reply), line->answers.end())
        << "«" << phrase << "» should be answered by " << Utf(key) << ", the first key found is "
        << Utf(FirstKeyFound(UpperCased(Cp(phrase)))) << "; the reply was «" << Utf(reply) << "»";
  }
  for (const KeyLine& line : lines_) {
    EXPECT_EQ(rows_of_key[line.key], 1) << Utf(line.key) << " needs one example phrase";
  }
}

// A farewell still closes the program, and what answers it says goodbye.
TEST_F(StarterKnowledge, FarewellsMeetOnlyGoodbyeKeysAndStillEndTheProgram) {
  const LineList farewells = FarewellList();
  for (int i = 1; i < farewells.Count(); ++i) {
    const std::string farewell(farewells.Entry(i));
    const std::string key = FirstKeyFound(farewell);
    EXPECT_TRUE(key.empty() || kGoodbyeKeys.count(Utf(key)) == 1)
        << "«" << Utf(farewell) << "» is answered by " << Utf(key);

    fake_.files = starter_;
    FakeClock clock;
    clock.now = SeedForDieRoll(2);
    Conversation conversation(folder_, clock);
    TurnResult result;
    ASSERT_TRUE(conversation.RunTurn(farewell, &result).ok());
    EXPECT_TRUE(result.farewell) << Utf(farewell);
    if (!key.empty()) {
      const std::vector<std::string>& goodbyes = LineOf(key)->answers;
      EXPECT_NE(std::find(goodbyes.begin(), goodbyes.end(), conversation.memory().current_reply),
                goodbyes.end())
          << Utf(farewell);
    }
  }
}

// A key that holds an insult is never reached (the insult answers first); one
// that holds a topic word, or is found inside one, answers phrases the topic
// word keeps from the pools; a key of one or two letters answers nearly
// anything; a key with end punctuation misses the phrase typed without it.
TEST_F(StarterKnowledge, KeysHaveTheFormTheLookupFinds) {
  const LineList insults = InsultList();
  const LineList topics = TopicList();
  ASSERT_GE(lines_.size(), 400u);
  std::set<std::string> keys;
  for (const KeyLine& line : lines_) {
    const std::string& key = line.key;
    EXPECT_TRUE(keys.insert(key).second) << "key twice: " << Utf(key);
    const auto letters = std::count_if(key.begin(), key.end(), [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return b >= 0xC0 || b == 0xA8 || b == 0xB8 || (b < 0x80 && std::isalpha(b));
    });
    EXPECT_GE(letters, 3) << Utf(key);
    EXPECT_EQ(UpperCased(key), key) << Utf(key);
    EXPECT_EQ(std::string(".,!?;").find(key.back()), std::string::npos) << Utf(key);
    for (int i = 1; i < insults.Count(); ++i) {
      EXPECT_FALSE(StepMatch(insults.Entry(i), key))
          << Utf(key) << " holds the insult «" << Utf(insults.Entry(i)) << "»";
    }
    for (int i = 1; i < topics.Count(); ++i) {
      EXPECT_FALSE(StepMatch(topics.Entry(i), key) || StepMatch(key, topics.Entry(i)))
          << Utf(key) << " meets the topic word «" << Utf(topics.Entry(i)) << "»";
    }
  }
}

// What the files hold must fit where it is shown: a reply of at most 255
// characters, never empty, without control characters. The files stay CP1251
// on disk, as the program keeps them (a file saved as UTF-8 would be read too,
// but would not be the starter's form). The answers of different keys differ,
// so a reply tells which key gave it.
TEST_F(StarterKnowledge, AnswersAndPoolLinesFitTheProgram) {
  for (const auto& [path, bytes] : starter_) {
    const bool has_non_ascii = std::any_of(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    EXPECT_FALSE(has_non_ascii && IsValidUtf8(bytes)) << path << " is UTF-8, not CP1251";
    EXPECT_EQ(bytes.find('\x98'), std::string::npos) << path << " holds a byte CP1251 leaves out";
  }
  auto check = [](const std::string& text, const std::string& where) {
    EXPECT_FALSE(text.empty()) << where;
    EXPECT_LE(text.size(), 255u) << where << ": " << Utf(text);
    for (const char c : text) {
      const auto b = static_cast<unsigned char>(c);
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << where << ": byte " << int{b};
    }
  };
  std::map<std::string, std::string> key_of_answer;
  for (const KeyLine& line : lines_) {
    EXPECT_GE(line.answers.size(), 3u) << Utf(line.key);
    EXPECT_LE(line.answers.size(), 6u) << Utf(line.key);
    for (const std::string& answer : line.answers) {
      check(answer, "an answer of " + Utf(line.key));
      const auto [it, fresh] = key_of_answer.emplace(answer, line.key);
      EXPECT_TRUE(fresh) << "«" << Utf(answer) << "» answers " << Utf(it->second) << " and "
                         << Utf(line.key);
    }
  }
  for (const char* pool : kPools) {
    const LineList lines = Load(pool);
    EXPECT_GT(lines.Count(), 0) << pool;
    for (int i = 0; i < lines.Count(); ++i) {
      check(std::string(lines.Entry(i)), std::string(pool) + " line " + std::to_string(i));
    }
  }
}

}  // namespace
}  // namespace sobesednik
