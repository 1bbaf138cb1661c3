// The typed-phrase rule: CP1251 characters only, cut after the 255th
// character (not byte), whether the text comes whole or a character at a time.
#include "engine/typed_phrase.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp1251.h"

namespace sobesednik {
namespace {

std::string Repeat(std::string_view text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(TypedPhrase, WholeUtf8TextKeepsCp1251CharactersUpToTheLongestPhrase) {
  struct Case {
    std::string utf8;
    std::string phrase;  // UTF-8
  };
  const Case cases[] = {
      {"Привет, мир!", "Привет, мир!"},
      {"ёж № 5 — «да»", "ёж № 5 — «да»"},    // CP1251 beyond Cyrillic letters
      {"кот 🐈 и 中", "кот  и "},             // characters CP1251 has no byte for
      {"а\xff\xd0б\xe2\x82", "аб"},          // bytes that start no UTF-8 sequence
      {"\xd0\xbf\xd0", "п"},                 // a sequence cut short at the end
      {Repeat("я", 255), Repeat("я", 255)},  // two bytes of UTF-8 each, 255 characters
      {Repeat("я", 300), Repeat("я", 255)},  // cut by characters, not by bytes
      {Repeat("🐈", 300) + "ok", "ok"},       // dropped characters do not count
      {Repeat("ж", 254) + "\xff" + "xyz", Repeat("ж", 254) + "x"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1251ToUtf8(TypedPhraseFromUtf8(c.utf8)), c.phrase) << c.utf8;
  }
}

TEST(TypedPhrase, CharacterByCharacterSaysWhatBecameOfEach) {
  std::string phrase;
  EXPECT_EQ(AddTypedCharacter(U'Ж', &phrase), TypedCharacter::kKept);
  EXPECT_EQ(AddTypedCharacter(U'\U0001F408', &phrase), TypedCharacter::kNotHeld);
  EXPECT_EQ(AddTypedCharacter(U'中', &phrase), TypedCharacter::kNotHeld);
  EXPECT_EQ(phrase, Utf8ToCp1251("Ж"));

  while (phrase.size() < kLongestTypedPhrase) {
    ASSERT_EQ(AddTypedCharacter(U'a', &phrase), TypedCharacter::kKept);
  }
  EXPECT_EQ(AddTypedCharacter(U'b', &phrase), TypedCharacter::kPastLast);
  // A character CP1251 cannot hold is dropped for that, full phrase or not.
  EXPECT_EQ(AddTypedCharacter(U'中', &phrase), TypedCharacter::kNotHeld);
  EXPECT_EQ(phrase.size(), kLongestTypedPhrase);
  EXPECT_EQ(phrase.back(), 'a');
}

}  // namespace
}  // namespace sobesednik
