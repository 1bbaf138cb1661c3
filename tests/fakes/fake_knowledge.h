// Knowledge files for tests: written into a FakeFileSystem as plain CP1251
// text, from UTF-8 lines, so tests read naturally.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/random.h"
#include "tests/fakes/fake_file_system.h"
#include "text/cp1251.h"

namespace sobesednik {

inline std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }
inline std::string Utf(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

// The path of a knowledge file in a fake folder rooted at "root".
inline std::string FakeKnowledgePath(const std::string& file) { return "root/Base/" + file; }

// Writes a knowledge file as plain CP1251 text with CR LF line ends.
inline void PutKnowledgeFile(FakeFileSystem& fs, const std::string& file,
                             const std::vector<std::string>& utf8_lines) {
  std::string text;
  for (const std::string& line : utf8_lines) text += Cp(line) + "\r\n";
  fs.files[FakeKnowledgePath(file)] = text;
}

// Every file the program needs, one line per pool, so every draw is known:
// a phrase without a learned answer is answered "Ясно.".
inline void PutDefaultKnowledge(FakeFileSystem& fs) {
  PutKnowledgeFile(fs, "Words.Dat", {"Ассоциации: КЛЮЧ^ответ;"});
  PutKnowledgeFile(fs, "W1.Dat", {"Ответ на вопрос."});
  PutKnowledgeFile(fs, "W2.Dat", {"Ясно."});
  PutKnowledgeFile(fs, "Povtor.Dat", {"Ты повторяешься."});
  PutKnowledgeFile(fs, "X.Dat", {"Не груби."});
  PutKnowledgeFile(fs, "BigString.Dat", {"Длинно."});
  PutKnowledgeFile(fs, "Pause.Dat", {"Ты здесь?"});
  PutKnowledgeFile(fs, "Log.Dornel", {});
}

// A time of day from which the first draw Random(6) + 1 of a turn, the die
// roll, comes out as `roll`.
inline uint32_t SeedForDieRoll(int roll) {
  for (uint32_t seed = 0;; ++seed) {
    Random random;
    random.Reseed(seed);
    if (random.Next(6) + 1 == roll) return seed;
  }
}

}  // namespace sobesednik
