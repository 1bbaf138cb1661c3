// Generated association files for the benchmarks: lines of Russian-like
// CP1251 words shaped as the program learns them, "KEY.^Answer.;Answer.;".
// For the benchmarks only.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/phrase.h"
#include "text/cp1251.h"

namespace bench {

inline std::string Cp(const char* utf8) { return sobesednik::Utf8ToCp1251(utf8); }

// Russian-like words and sentences in CP1251. Every key starts with a letter
// that the benchmark's phrases ("фраза номер 123") never hold, so the step
// matcher can find no generated key in them.
class TextMaker {
 public:
  explicit TextMaker(uint64_t seed)
      : rng_(seed),
        consonants_(Cp("бвгдзклмнпрстхчшжц")),
        vowels_(Cp("аеиоуыяю")),
        key_first_(Cp("бвгджиклпстухцчшщэюя")) {}

  std::string Word(bool key_start) {
    std::string word;
    if (key_start) word += PickFrom(key_first_);
    const int syllables = 1 + Pick(4);
    for (int i = 0; i < syllables; ++i) {
      if (!(key_start && i == 0)) word += PickFrom(consonants_);
      word += PickFrom(vowels_);
    }
    if (Pick(3) == 0) word += PickFrom(consonants_);
    return word;
  }

  // "СЛОВО ДРУГОЕ СЛОВО.^Ответ какой-то.;Ещё ответ.;"
  std::string Line() {
    std::string key;
    const int key_words = 2 + Pick(3);
    for (int i = 0; i < key_words; ++i) {
      if (i > 0) key += ' ';
      key += Word(i == 0);
    }
    std::string line = sobesednik::UpperCased(key) + ".^";
    const int answers = 1 + Pick(3);
    for (int a = 0; a < answers; ++a) {
      std::string answer;
      const int words = 4 + Pick(5);
      for (int i = 0; i < words; ++i) {
        if (i > 0) answer += ' ';
        answer += Word(false);
      }
      sobesednik::CapitaliseFirstLetter(answer);
      const int end = Pick(6);
      answer += end == 0 ? '?' : end == 1 ? '!' : '.';
      line += answer;
      line += ';';
    }
    return line;
  }

 private:
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  char PickFrom(const std::string& letters) {
    return letters[static_cast<size_t>(Pick(static_cast<int>(letters.size())))];
  }

  std::mt19937_64 rng_;
  std::string consonants_;
  std::string vowels_;
  std::string key_first_;
};

// Line 0 and `learned` lines after it, the same for the same seed.
inline std::vector<std::string> GeneratedAssociationLines(int learned, uint64_t seed) {
  TextMaker maker(seed);
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(learned) + 1);
  for (int i = 0; i <= learned; ++i) lines.push_back(maker.Line());
  return lines;
}

}  // namespace bench
