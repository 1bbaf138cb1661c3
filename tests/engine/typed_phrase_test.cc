// The typed-phrase rule: CP1251 characters only, no control character but
// the tab, no escape sequence, cut after the 255th character (not byte); the
// same phrase whether the text comes as UTF-8, UTF-16 or CP1251, whole or a
// character at a time.
#include "engine/typed_phrase.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp1251.h"
#include "text/utf8_sequence.h"

namespace sobesednik {
namespace {

// Builds the text repeated the given number of times; zero times gives an empty string.
std::string Repeat(std::string_view text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// The characters of well-formed UTF-8.
std::u32string Characters(std::string_view utf8) {
  std::u32string out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* const end = p + utf8.size();
  while (p < end) {
    // length stays 1 for an ASCII byte; for any other lead byte the loop moves on by whatever
    // DecodeSequence leaves in length, so the input must be well-formed UTF-8.
    size_t length = 1;
    out += *p < 0x80 ? char32_t{*p} : utf8::DecodeSequence(p, end, length);
    p += length;
  }
  return out;
}

std::u16string Utf16(std::u32string_view characters) {
  std::u16string out;
  for (const char32_t c : characters) {
    // Characters above U+FFFF become a surrogate pair: for U+1F408, c - 0x10000 is 0xF408, giving
    // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x008 = 0xDC08.
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string Cp1251OfUtf16(std::u16string_view text) {
  std::string out;
  // Each UTF-16 unit becomes one byte, so the kept field text compares with the CP1251 phrase unit
  // for byte.
  for (const char16_t c : text) out += static_cast<char>(UnicodeToCp1251(c));
  return out;
}

// Each case is run through four entry points, UTF-8 whole, character by character, a UTF-16 field
// and CP1251 bytes, and all must give the same CP1251 phrase.
TEST(TypedPhrase, EveryFormOfATextGivesOnePhrase) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string phrase;  // UTF-8
  };
  const Case cases[] = {
      {"Russian", "Привет, мир!", "Привет, мир!"},
      {"CP1251 beyond Cyrillic letters", "ёж № 5 — «да»\tѓ", "ёж № 5 — «да»\tѓ"},
      {"characters CP1251 has no byte for", "кот 🐈 и 中", "кот  и "},
      {"255 characters of two bytes each", Repeat("я", 255), Repeat("я", 255)},
      {"cut by characters, not by bytes", Repeat("я", 300), Repeat("я", 255)},
      {"dropped characters do not count", Repeat("🐈", 300) + "ok", "ok"},
      {"controls do not count", Repeat("\x01", 300) + "ok", "ok"},
      {"", "", ""},
      {"C0, DEL and C1", std::string("a\0b", 3) + "\x07\r\n\x7f\u0098\u0085c", "abc"},
      {"a colour pasted from a terminal", "a\x1b[31mb\x1b[0m", "ab"},
      {"arrow keys, Home, F5", "Прив\x1b[D\x1b[Cет\x1b[H\x1b[15~\x1bOD!", "Привет!"},
      {"a title with BEL, then one with ESC \\", "x\x1b]0;title\x07y\x1b]2;t\x1b\\z", "xyz"},
      {"a string that does not end", "x\x1b]0;rest of the line", "x"},
      {"ESC with intermediates and a final byte",
       "a\x1b(Bb\x1b#8c\x1b"
       "7d",
       "abcd"},
      {"a character that ends a sequence counts as itself", "\x1b[3Ж\x1bЖ\x1b\tx", "ЖЖ\tx"},
      {"a sequence cut by the end", "ok\x1b[", "ok"},
      {"ESC ESC", "a\x1b\x1b[Ab", "ab"},
      {"a sequence round a dropped character", "a\x1b[🐈1mb", "ab"},
      {"a sequence in the cut", Repeat("a", 255) + "\x1b[31m", Repeat("a", 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string phrase = Utf8ToCp1251(c.phrase);
    EXPECT_EQ(Cp1251ToUtf8(TypedPhraseFromUtf8(c.utf8)), c.phrase);

    const std::u32string characters = Characters(c.utf8);
    TypedText typed;
    // Feeding one character at a time must end in the same phrase as the whole text, so sequence
    // state has to carry over between Add calls.
    for (const char32_t ch : characters) typed.Add(ch);
    EXPECT_EQ(typed.phrase(), phrase);

    const std::u16string utf16 = Utf16(characters);
    // The caret starts at the end of the text and must end at the end of what is kept.
    const TypedField field = KeepTypedField(utf16, utf16.size());
    EXPECT_EQ(Cp1251OfUtf16(field.text), phrase);
    EXPECT_EQ(field.caret, field.text.size());

    std::string cp1251;
    // Characters with no CP1251 byte (a negative result) are left out here, so the CP1251 path
    // sees only what such bytes can hold.
    for (const char32_t ch : characters) {
      if (const int byte = UnicodeToCp1251(ch); byte >= 0) cp1251 += static_cast<char>(byte);
    }
    EXPECT_EQ(TypedPhraseFromCp1251(cp1251), phrase);
  }
  // Bytes that start no UTF-8 sequence are dropped before the rule.
  EXPECT_EQ(TypedPhraseFromUtf8("а\xff\xd0б\xe2\x82"), Utf8ToCp1251("аб"));
  // 254 letters, then 0xff skipped, then x as the 255th character; y and z fall past the cut.
  EXPECT_EQ(TypedPhraseFromUtf8(Repeat("ж", 254) + "\xff" + "xyz"),
            Utf8ToCp1251(Repeat("ж", 254) + "x"));
}

TEST(TypedPhrase, CharacterByCharacterSaysWhatBecameOfEach) {
  TypedText typed;
  EXPECT_EQ(typed.Add(U'Ж'), TypedCharacter::kKept);
  EXPECT_EQ(typed.Add(U'\U0001F408'), TypedCharacter::kDropped);
  // ESC, '[' and 'D' make one cursor-key sequence, each reported as dropped and none reaching the
  // phrase.
  EXPECT_EQ(typed.Add(U'\x1b'), TypedCharacter::kDropped);
  EXPECT_EQ(typed.Add(U'['), TypedCharacter::kDropped);
  EXPECT_EQ(typed.Add(U'D'), TypedCharacter::kDropped);
  EXPECT_EQ(typed.phrase(), Utf8ToCp1251("Ж"));

  // Ж plus single-byte a's fill the phrase; in CP1251 bytes equal characters, so size() counts
  // characters.
  while (typed.phrase().size() < kLongestTypedPhrase) {
    ASSERT_EQ(typed.Add(U'a'), TypedCharacter::kKept);
  }
  // A character the rule would keep is reported as past the last once the phrase is full.
  EXPECT_EQ(typed.Add(U'b'), TypedCharacter::kPastLast);
  // What the rule drops is dropped for that, full phrase or not.
  EXPECT_EQ(typed.Add(U'中'), TypedCharacter::kDropped);
  EXPECT_EQ(typed.Add(U'\x7f'), TypedCharacter::kDropped);
  EXPECT_EQ(typed.phrase().size(), kLongestTypedPhrase);

  // A new phrase starts outside any sequence.
  typed.Add(U'\x1b');
  // The ESC added before TakePhrase leaves a sequence open; the kept x afterwards shows TakePhrase
  // also ends it.
  EXPECT_EQ(typed.TakePhrase().size(), kLongestTypedPhrase);
  EXPECT_EQ(typed.Add(U'x'), TypedCharacter::kKept);
}

TEST(TypedPhrase, AFieldsCaretMovesLeftByWhatWasDroppedBeforeIt) {
  const struct {
    const char* what;
    std::u16string text;
    size_t caret;
    std::u16string kept;
    size_t kept_caret;
  } cases[] = {
      {"nothing to drop", u"привет", 3, u"привет", 3},
      {"a letter CP1251 lacks before the caret", u"aāb", 2, u"ab", 1},
      {"after the caret", u"aāb", 1, u"ab", 1},
      {"a surrogate pair, whole", u"x\U0001F600y", 3, u"xy", 1},
      {"an unpaired surrogate", std::u16string(u"x") + char16_t(0xD800) + u"y", 3, u"xy", 2},
      {"line breaks", u"a\r\nb", 4, u"ab", 2},
      {"an escape sequence pasted before the caret", u"a\x1b[31mb|", 7, u"ab|", 2},
      {"past the 255th", std::u16string(300, u'a'), 300, std::u16string(255, u'a'), 255},
      {"a caret past the end", u"a\x7f", 5, u"a", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The caret moves left by each unit dropped before it: in "aāb" with the caret at 2, ā is
    // dropped before it, so the caret becomes 1; with the caret at 1, ā lies after it and the
    // caret stays at 1.
    EXPECT_EQ(KeepTypedField(c.text, c.caret), (TypedField{c.kept, c.kept_caret}));
  }
}

}  // namespace
}  // namespace sobesednik
