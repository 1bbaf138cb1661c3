// The three forms of a phrase, the step matcher and the random generator.
#include "engine/phrase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/random.h"
#include "engine/step_matcher.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }
std::string Utf(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

TEST(PhraseForms, UpperDisplayAndUpperDisplay) {
  struct Case {
    const char* phrase;
    const char* upper;
    const char* display;
    const char* upper_display;
  };
  const Case cases[] = {
      {"привет", "ПРИВЕТ", "Привет.", "ПРИВЕТ."},
      {"Пока!", "ПОКА!", "Пока!", "ПОКА!"},
      {"ёлка, ёж", "ЁЛКА, ЁЖ", "Ёлка, ёж.", "ЁЛКА, ЁЖ."},
      {"hello", "hello", "hello.", "hello."},
      {"Привет,", "ПРИВЕТ,", "Привет.", "ПРИВЕТ."},
      {"Да ?", "ДА ?", "Да ?", "ДА ?"},
      {"ok ", "ok ", "ok .", "ok ."},
      {"а,,", "А,,", "А,.", "А,."},
      {"Ну...", "НУ...", "Ну...", "НУ..."},
      {"Что?!", "ЧТО?!", "Что?!", "ЧТО?!"},
      {",", ",", ".", "."},
      {"?", "?", "?", "?"},
      {"а", "А", "А.", "А."},
      {"йъыьэюя", "ЙЪЫЬЭЮЯ", "Йъыьэюя.", "ЙЪЫЬЭЮЯ."},
      {"іїєґў", "іїєґў", "іїєґў.", "іїєґў."},  // other Cyrillic alphabets stay
      {"Привет\r\n", "ПРИВЕТ\r\n", "Привет\r\n.", "ПРИВЕТ\r\n."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phrase);
    const std::string display = DisplayForm(Cp(c.phrase));
    EXPECT_EQ(Utf(UpperCased(Cp(c.phrase))), c.upper);
    EXPECT_EQ(Utf(display), c.display);
    EXPECT_EQ(Utf(UpperCased(display)), c.upper_display);
    // The map changes nothing the second time.
    EXPECT_EQ(UpperCased(UpperCased(Cp(c.phrase))), UpperCased(Cp(c.phrase)));
  }
}

TEST(PhraseForms, UpperCaseMapsExactlyTheRussianLowerCaseLetters) {
  const auto expected = [](int byte) {
    return byte >= 0xE0 ? byte - 0x20 : byte == 0xB8 ? 0xA8 : byte;
  };
  for (int byte = 0; byte < 256; ++byte) {
    std::string text(1, static_cast<char>(byte));
    UpperCase(text);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), expected(byte)) << byte;
  }
  // Every byte at every place of a long text, which is mapped many bytes a
  // step.
  std::string text;
  for (int round = 0; round < 3; ++round) {
    for (int byte = 0; byte < 256; ++byte) text += static_cast<char>((byte * 7 + round) % 256);
  }
  const std::string upper = UpperCased(text);
  ASSERT_EQ(upper.size(), text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(static_cast<unsigned char>(upper[i]), expected(static_cast<unsigned char>(text[i])))
        << "at " << i;
  }
}

TEST(PhraseForms, OneLineDropsTheFinalBreakAndJoinsTheRest) {
  const std::pair<const char*, const char*> cases[] = {
      {"привет\r\n", "привет"},
      {"привет\n", "привет"},
      {"привет\r", "привет"},
      {"а\r\nб\r\n", "а б"},
      {"а\nб\rв\r\nг", "а б в г"},
      {"\r\n", ""},
      {"", ""},
      {"а\r\n\r\n", "а "},
      {"один", "один"},
  };
  for (const auto& [text, line] : cases) EXPECT_EQ(Utf(OneLine(Cp(text))), line) << text;
}

TEST(StepMatcher, WalksThePhraseOnceWithoutRetrying) {
  struct Case {
    const char* key;
    const char* phrase;
    bool found;
  };
  const Case cases[] = {
      {"АБ", "ААБ", false},
      {"АБ", "ВАБ", true},
      {"ДУРА", "ТЫ ДУРА", true},
      {"СУКА", "ССУКА", false},
      {" ИМЯ", "КАК ТВОЁ ИМЯ?", true},
      {" ИМЯ", "ТВОЁ  ИМЯ", false},
      {"ГАД ", "ТЫ ГАД", false},
      {"?", "КАК ДЕЛА?", true},
      {"?", "ПРИВЕТ", false},
      {"ПРИВЕТ", "ПРИВЕТ", true},
      {"ПРИВЕТИК", "ПРИВЕТ", false},
      {"", "ПРИВЕТ", false},
      {"А", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepMatch(Cp(c.key), Cp(c.phrase)), c.found) << c.key << " in " << c.phrase;
  }
}

// An earlier key keeps a later one from answering when the walk finds it in
// every phrase that holds the later one. Checked against every phrase of a
// small alphabet: found in the later key itself is not always enough.
TEST(StepMatcher, FoundWhereverDecidesAsEveryPhraseWould) {
  EXPECT_TRUE(FoundWherever(Cp("УТРО"), Cp("ДОБРОЕ УТРО")));
  EXPECT_FALSE(FoundWherever(Cp("ДОБРОЕ УТРО"), Cp("УТРО")));
  EXPECT_FALSE(FoundWherever("abb", "babb"));  // "ababb" holds "babb" and misses "abb"
  EXPECT_FALSE(FoundWherever("", "a"));

  std::vector<std::string> texts = {""};
  for (size_t i = 0; i < texts.size() && texts.size() < 511; ++i) {
    for (const char c : {'a', 'b'}) texts.push_back(texts[i] + c);  // up to 8 characters
  }
  for (const std::string& found : texts) {
    if (found.empty() || found.size() > 3) continue;
    for (const std::string& holder : texts) {
      if (holder.empty() || holder.size() > 4) continue;
      bool everywhere = true;
      for (const std::string& phrase : texts) {
        if (StepMatch(holder, phrase) && !StepMatch(found, phrase)) everywhere = false;
      }
      EXPECT_EQ(FoundWherever(found, holder), everywhere) << found << " in " << holder;
    }
  }
}

TEST(RandomGenerator, FollowsTheLinearCongruentialSequence) {
  Random random;
  random.Reseed(12345678);
  // state 12345678 * 134775813 + 1 mod 2^32 = 2689212039.
  EXPECT_EQ(random.Next(1000), 626);  // upper half of 2689212039 * 1000
  EXPECT_EQ(random.state(), 2689212039u);
  EXPECT_EQ(random.Next(0), 0);
  EXPECT_EQ(random.Next(1), 0);
  // The draw for the largest count stays in range.
  for (int i = 0; i < 1000; ++i) {
    const int32_t v = random.Next(0x7fffffff);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 0x7fffffff);
  }
}

}  // namespace
}  // namespace sobesednik
