// Tests of the CP1251 table and the UTF-8 conversions: the tricky 0x80-0xBF
// half of the table, strict UTF-8 validation at every boundary, and "?" for
// whatever the other side cannot hold.
#include "text/cp1251.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace sobesednik {
namespace {

// Each case is checked in both directions, so a byte that decodes right but encodes back to
// another byte still fails. The cases cover the ASCII ends, much of the irregular 0x80-0xBF half
// and the two ends of each run of capital and small letters from 0xC0.
TEST(Cp1251Table, KnownCharacters) {
  struct Case {
    unsigned char byte;
    char32_t code_point;
  };
  const Case cases[] = {
      {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x0402}, {0x81, 0x0403},
      {0x82, 0x201A}, {0x83, 0x0453}, {0x88, 0x20AC}, {0x8A, 0x0409}, {0x8D, 0x040C},
      {0x8E, 0x040B}, {0x8F, 0x040F}, {0x90, 0x0452}, {0x96, 0x2013}, {0x97, 0x2014},
      {0x98, 0x0098}, {0x99, 0x2122}, {0x9D, 0x045C}, {0x9E, 0x045B}, {0x9F, 0x045F},
      {0xA0, 0x00A0}, {0xA1, 0x040E}, {0xA2, 0x045E}, {0xA3, 0x0408}, {0xA5, 0x0490},
      {0xA8, 0x0401}, {0xAA, 0x0404}, {0xAD, 0x00AD}, {0xAF, 0x0407}, {0xB2, 0x0406},
      {0xB3, 0x0456}, {0xB4, 0x0491}, {0xB5, 0x00B5}, {0xB8, 0x0451}, {0xB9, 0x2116},
      {0xBA, 0x0454}, {0xBC, 0x0458}, {0xBD, 0x0405}, {0xBE, 0x0455}, {0xBF, 0x0457},
      {0xC0, 0x0410}, {0xDF, 0x042F}, {0xE0, 0x0430}, {0xFF, 0x044F},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE tags every failure inside the loop with the byte in hex, since each case runs
    // two expectations.
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int{c.byte});
    EXPECT_EQ(Cp1251ToUnicode(c.byte), c.code_point);
    EXPECT_EQ(UnicodeToCp1251(c.code_point), c.byte);
  }
}

// If two bytes decoded to one code point, the second insert into the set would fail, and the
// reverse lookup could give back only one of them. So 256 distinct code points with a round trip
// for each make the table one-to-one, 0x98 included.
TEST(Cp1251Table, EveryByteHasItsOwnCodePointAndComesBack) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = Cp1251ToUnicode(static_cast<unsigned char>(b));
    EXPECT_TRUE(seen.insert(cp).second) << "byte " << b << " shares U+" << std::hex << uint32_t{cp};
    // UnicodeToCp1251 gives an int, compared with the byte value b here, and -1 for a code point
    // with no byte.
    EXPECT_EQ(UnicodeToCp1251(cp), b);
  }
}

// Each code point here lies near the table's entries or past them: C1 controls other than U+0098,
// neighbours of mapped Cyrillic and punctuation, planes above the first, and values past U+10FFFF
// up to the largest char32_t. Each must give -1.
TEST(Cp1251Table, CharactersOutsideTheCodePage) {
  const char32_t missing[] = {0x0080, 0x0097,  0x0099,  0x009F,   0x00C0,   0x00E9,    0x0400,
                              0x040D, 0x0450,  0x045D,  0x0460,   0x2015,   0x2117,    0xFFFD,
                              0xFFFF, 0x10000, 0x1F600, 0x10FFFF, 0x110000, 0xFFFFFFFF};
  for (const char32_t cp : missing) {
    EXPECT_EQ(UnicodeToCp1251(cp), -1) << "U+" << std::hex << uint32_t{cp};
  }
}

// UTF-8 literals in this file are checked against CP1251 bytes written out.
TEST(Cp1251Conversion, RussianTextBothWays) {
  // The UTF-8 literal is checked against CP1251 bytes spelt out by hand, so a source file saved in
  // another encoding fails here.
  const std::string utf8 = "Ёжик №5 — «Привет», ґ";
  const std::string cp1251 =
      "\xA8\xE6\xE8\xEA \xB9"
      "5 \x97 \xAB\xCF\xF0\xE8\xE2\xE5\xF2\xBB, \xB4";
  EXPECT_EQ(Utf8ToCp1251(utf8), cp1251);
  EXPECT_EQ(Cp1251ToUtf8(cp1251), utf8);
}

// All 256 bytes, NUL among them, must come out as valid UTF-8 and convert back unchanged. This
// needs the table to be one-to-one, as checked above.
TEST(Cp1251Conversion, AllBytesSurviveUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp1251ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToCp1251(utf8), all);
}

TEST(Cp1251Conversion, Utf8ToCp1251MarksWhatItCannotHold) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp1251;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"ascii with NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"latin e acute", "caf\xC3\xA9", "caf?"},
      {"emoji is one character",
       "a\xF0\x9F\x98\x80"
       "b",
       "a?b"},
      {"CJK", "\xE4\xB8\xAD", "?"},
      {"euro sign", "\xE2\x82\xAC", "\x88"},
      {"C1 control U+0098", "\xC2\x98", "\x98"},
      {"C1 control U+0080", "\xC2\x80", "?"},
      {"stray continuation",
       "a\x80"
       "b",
       "a?b"},
      {"overlong slash", "\xC0\xAF", "??"},
      {"overlong three bytes", "\xE0\x80\xAF", "???"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"truncated at the end", "\xD0\x9F\xD0", "\xCF?"},
      {"truncated before ASCII",
       "\xD0"
       "A",
       "?A"},
      {"truncated three-byte",
       "\xE2\x82"
       "x",
       "??x"},
      {"lead byte FF", "\xFF\xFE", "??"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.name;
  }
}

// IsValidUtf8 must accept the first and last code point of each sequence length and reject the
// forms one step past them. These are overlong encodings, surrogates U+D800 to U+DFFF, code points
// above U+10FFFF and the lead bytes C0, C1 and F5 and up. Two faults sit after 16 and 17 ASCII
// bytes, and a word of CP1251 Cyrillic letters must be rejected.
TEST(Utf8Validation, Boundaries) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ascii", "plain text, 123", true},
      {"U+007F", "\x7F", true},
      {"U+0080", "\xC2\x80", true},
      {"U+07FF", "\xDF\xBF", true},
      {"U+0800", "\xE0\xA0\x80", true},
      {"U+D7FF", "\xED\x9F\xBF", true},
      {"U+E000", "\xEE\x80\x80", true},
      {"U+FFFF", "\xEF\xBF\xBF", true},
      {"U+10000", "\xF0\x90\x80\x80", true},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"russian", "\xD0\x9F\xD1\x80\xD0\xB8", true},
      {"overlong C0", "\xC0\x80", false},
      {"overlong C1", "\xC1\xBF", false},
      {"overlong three-byte", "\xE0\x9F\xBF", false},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", false},
      {"surrogate D800", "\xED\xA0\x80", false},
      {"surrogate DFFF", "\xED\xBF\xBF", false},
      {"U+110000", "\xF4\x90\x80\x80", false},
      {"lead F5", "\xF5\x80\x80\x80", false},
      {"lead FE", "\xFE", false},
      {"lone continuation", "\x80", false},
      {"missing continuation",
       "\xD0"
       "a",
       false},
      {"truncated after long ascii", "0123456789abcdef\xD0", false},
      {"bad byte after long ascii", "0123456789abcdefg\x80", false},
      {"cp1251 word", "\xCF\xF0\xE8\xE2\xE5\xF2", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.name;
  }
}

}  // namespace
}  // namespace sobesednik
