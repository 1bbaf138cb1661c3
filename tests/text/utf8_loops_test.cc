// Tests of the UTF-8 check and conversion loops. The byte loop is checked
// against known answers; every block loop this processor has must give
// exactly what the byte loop gives, with each kind of sequence, well-formed
// or not, at every offset around the 32- and 64-byte block edges, and on
// random texts. The conversion runs in place, its output starting where its
// input does or three bytes before (as after a byte order mark).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp1251.h"
#include "text/simd/utf8_block_loops.h"
#include "text/utf8_text.h"

namespace sobesednik {
namespace {

struct Piece {
  const char* name;
  std::string bytes;
  bool well_formed;
};

// Each kind of sequence: what the block loops take (ASCII, А-я at both ends
// of both leads' ranges), the other sequences they leave to the byte loop,
// and malformed ones.
const std::vector<Piece>& Pieces() {
  static const std::vector<Piece> pieces = {
      {"ascii", "a", true},
      {"А, D0 90", "\xD0\x90", true},
      {"п, D0 BF", "\xD0\xBF", true},
      {"р, D1 80", "\xD1\x80", true},
      {"я, D1 8F", "\xD1\x8F", true},
      {"Ё, D0 81", "\xD0\x81", true},
      {"ё, D1 91", "\xD1\x91", true},
      {"U+0400, D0 80 (not in CP1251)", "\xD0\x80", true},
      {"Џ, D0 8F", "\xD0\x8F", true},
      {"U+0450, D1 90 (not in CP1251)", "\xD1\x90", true},
      {"U+0460, D1 A0 (not in CP1251)", "\xD1\xA0", true},
      {"Ґ, D2 90", "\xD2\x90", true},
      {"U+0098, C2 98", "\xC2\x98", true},
      {"é (not in CP1251)", "\xC3\xA9", true},
      {"em dash", "\xE2\x80\x94", true},
      {"emoji", "\xF0\x9F\x98\x80", true},
      {"lone lead D0", "\xD0", false},
      {"lead D1 before ASCII", "\xD1 ", false},
      {"lead D0 before a letter", "\xD0\xD1\x80", false},
      {"lead D0 before C0", "\xD0\xC0", false},
      {"stray continuation", "\x80", false},
      {"continuation after a letter", "\xD0\x90\xBF", false},
      {"overlong two bytes", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lead FF", "\xFF", false},
      {"cut three-byte sequence", "\xE2\x82", false},
      {"cut four-byte sequence", "\xF0\x9F\x98", false},
  };
  return pieces;
}

// Russian text with blanks, punctuation and the odd ё, none of it "?".
constexpr std::string_view kFiller = "Съешь же ещё этих мягких французских булок, да выпей чаю. ";

// Whole characters of `source` over and over, and "x" where one byte is
// left, to make exactly `size` bytes.
std::string Whole(std::string_view source, size_t size) {
  std::string text;
  size_t at = 0;
  while (text.size() < size) {
    const size_t length = static_cast<unsigned char>(source[at]) < 0x80 ? 1 : 2;
    if (text.size() + length > size) {
      text += 'x';
      continue;
    }
    text += source.substr(at, length);
    at = (at + length) % source.size();
  }
  return text;
}

std::string Filler(size_t size) { return Whole(kFiller, size); }

std::string Convert(std::string_view utf8, SimdChoice loop) {
  std::string text(utf8.size(), '\0');
  text.resize(WellFormedUtf8ToCp1251(utf8, text.data(), loop));
  return text;
}

// UTF-8 as CP1251 by the plain conversion, without what it marks "?".
std::string Dropping(std::string_view utf8) {
  std::string text = Utf8ToCp1251(utf8);
  std::erase(text, '?');
  return text;
}

TEST(Utf8ByteLoop, ChecksAndConvertsEachKindOfSequence) {
  for (const Piece& piece : Pieces()) {
    SCOPED_TRACE(piece.name);
    const std::string text = "до " + piece.bytes + " после";
    EXPECT_EQ(IsValidUtf8(text, SimdChoice::kByte), piece.well_formed);
    // What the plain conversion marks "?" is dropped: a character CP1251
    // cannot hold, and each byte that starts no well-formed sequence.
    EXPECT_EQ(Convert(text, SimdChoice::kByte), Dropping(text));
  }
}

TEST(Utf8ByteLoop, ConvertsKnownText) {
  const std::string utf8 = "Ёжик №5 — «Привет», ґ é 😀!";
  const std::string cp1251 =
      "\xA8\xE6\xE8\xEA \xB9"
      "5 \x97 \xAB\xCF\xF0\xE8\xE2\xE5\xF2\xBB, \xB4  !";
  EXPECT_EQ(Convert(utf8, SimdChoice::kByte), cp1251);
  EXPECT_EQ(Convert(utf8, SimdChoice::kAuto), cp1251);
}

class Utf8BlockLoop : public ::testing::TestWithParam<SimdChoice> {
 protected:
  void SetUp() override {
    if (!ProcessorRuns(GetParam())) {
      GTEST_SKIP() << "this processor cannot run the " << SimdChoiceName(GetParam())
                   << " loop: it is not tested here";
    }
  }

  // The check and the conversion of `text` give what the byte loop gives;
  // the conversion in place, from the input's start and from three bytes
  // before it.
  void ExpectSameAsByteLoop(const std::string& text) const {
    EXPECT_EQ(IsValidUtf8(text, GetParam()), IsValidUtf8(text, SimdChoice::kByte));
    const std::string expected = Convert(text, SimdChoice::kByte);
    for (const size_t gap : {size_t{0}, size_t{3}}) {
      std::string buffer = std::string(gap, '#') + text;
      const size_t size =
          WellFormedUtf8ToCp1251(std::string_view(buffer).substr(gap), buffer.data(), GetParam());
      EXPECT_EQ(buffer.substr(0, size), expected) << "output " << gap << " bytes before the input";
    }
  }
};

INSTANTIATE_TEST_SUITE_P(EveryBlockLoop, Utf8BlockLoop,
                         ::testing::Values(SimdChoice::kAvx2, SimdChoice::kAvx512),
                         [](const ::testing::TestParamInfo<SimdChoice>& loop) {
                           return std::string(SimdChoiceName(loop.param));
                         });

TEST_P(Utf8BlockLoop, EachSequenceAtEveryOffsetAroundTheBlockEdges) {
  for (const Piece& piece : Pieces()) {
    for (size_t offset = 0; offset <= 200; ++offset) {
      SCOPED_TRACE(testing::Message() << piece.name << " at " << offset);
      const std::string before = Filler(offset);
      // Text after it, ASCII alone after it, and the piece ending the text.
      ExpectSameAsByteLoop(before + piece.bytes + Filler(130));
      ExpectSameAsByteLoop(before + piece.bytes + std::string(130, 'q'));
      ExpectSameAsByteLoop(before + piece.bytes);
      // Twice in a row, so that a loop that stops and hands back meets it
      // again at once.
      ExpectSameAsByteLoop(before + piece.bytes + piece.bytes + Filler(70));
      if (HasFatalFailure()) return;
    }
  }
}

TEST_P(Utf8BlockLoop, TextsOfEveryLengthAroundTheBlockEdges) {
  // All ASCII, all letters, and the two mixed: the last block full, cut by
  // a byte, or one byte over.
  const std::string letters = "абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
  for (size_t size = 0; size <= 260; ++size) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    ExpectSameAsByteLoop(std::string(size, 'q'));
    ExpectSameAsByteLoop(Filler(size));
    std::string cyrillic;
    while (cyrillic.size() + 2 <= size)
      cyrillic += letters.substr(cyrillic.size() % letters.size(), 2);
    ExpectSameAsByteLoop(cyrillic);
    ExpectSameAsByteLoop(cyrillic + "\xD0");
  }
}

// Every byte value after each lead of the letters, and alone, a few bytes
// either side of the block edges: the letters' second bytes are told by
// range compares, which must neither take a byte outside the range nor
// leave one inside it.
TEST_P(Utf8BlockLoop, EveryByteAfterALeadAndAlone) {
  for (int value = 0; value < 256; ++value) {
    const std::string b(1, static_cast<char>(value));
    for (const size_t offset : {60, 61, 62, 63, 64, 65, 124, 125, 126, 127, 128, 129}) {
      SCOPED_TRACE(testing::Message() << "byte " << value << " at " << offset);
      const std::string before = Filler(offset);
      ExpectSameAsByteLoop(before + "\xD0" + b + Filler(100));
      ExpectSameAsByteLoop(before + "\xD1" + b + Filler(100));
      ExpectSameAsByteLoop(before + b + Filler(100));
      if (HasFailure()) return;
    }
  }
}

// A block loop takes whole blocks of ASCII and letters, and stops right
// before anything else: a loop that takes too little is as slow as the byte
// loop, and one that takes more than it may is wrong.
TEST_P(Utf8BlockLoop, TakesWholeBlocksAndStopsBeforeWhatItLeaves) {
  const utf8::BlockLoops loops = utf8::Utf8BlockLoopsFor(GetParam());
  ASSERT_NE(loops.check, nullptr);
  ASSERT_NE(loops.convert, nullptr);
  const auto run = [&loops](const std::string& text, size_t expected_stop) {
    const auto* p = reinterpret_cast<const utf8::Byte*>(text.data());
    EXPECT_EQ(loops.check(p, p + text.size()) - p, static_cast<std::ptrdiff_t>(expected_stop));
    std::string buffer = text;
    char* out = buffer.data();
    const auto* q = reinterpret_cast<const utf8::Byte*>(buffer.data());
    EXPECT_EQ(loops.convert(q, q + buffer.size(), out) - q,
              static_cast<std::ptrdiff_t>(expected_stop));
    buffer.resize(static_cast<size_t>(out - buffer.data()));
    EXPECT_EQ(buffer, Convert(text.substr(0, expected_stop), SimdChoice::kByte));
  };
  // Letters and blanks alone, with no ё: every whole block is taken, and a
  // letter whose lead ends the last one too.
  constexpr std::string_view kLetters = "съешь же этих мягких булок ";
  for (size_t size = 64 * 4 + 1; size < 64 * 4 + 40; ++size) {
    const std::string text = Whole(kLetters, size);
    const auto last = static_cast<unsigned char>(text[64 * 4 - 1]);
    run(text, 64 * 4 + (last == 0xD0 || last == 0xD1 ? 1 : 0));
  }
  for (const Piece& piece : Pieces()) {
    const auto lead = static_cast<unsigned char>(piece.bytes[0]);
    const auto second = piece.bytes.size() > 1 ? static_cast<unsigned char>(piece.bytes[1]) : 0;
    const bool taken = lead < 0x80 || (lead == 0xD0 && second >= 0x90 && second <= 0xBF) ||
                       (lead == 0xD1 && second >= 0x80 && second <= 0x8F);
    if (taken) continue;
    for (size_t offset = 0; offset < 64 * 3; ++offset) {
      SCOPED_TRACE(testing::Message() << piece.name << " at " << offset);
      run(Whole(kLetters, offset) + piece.bytes + Whole(kLetters, 100), offset);
      if (HasFailure()) return;
    }
  }
}

// Random texts of mostly letters and blanks with the odd other sequence;
// in `broken` ones, malformed pieces too, and single bytes overwritten.
std::string RandomText(std::mt19937& random, bool broken) {
  std::string text;
  const size_t size = random() % 400;
  while (text.size() < size) {
    const unsigned kind = random() % 100;
    if (kind < 50) {
      const unsigned letter = random() % 64;  // А-я
      text += static_cast<char>(letter < 48 ? 0xD0 : 0xD1);
      text += static_cast<char>(letter < 48 ? 0x90 + letter : 0x80 + letter - 48);
    } else if (kind < 85) {
      text += " .,?!\nabcXYZ019"[random() % 15];
    } else {
      const Piece& piece = Pieces()[random() % Pieces().size()];
      if (piece.well_formed || broken) text += piece.bytes;
    }
  }
  if (broken && !text.empty() && random() % 2 == 0) {
    text[random() % text.size()] = static_cast<char>(random() % 256);
  }
  return text;
}

TEST_P(Utf8BlockLoop, RandomTexts) {
  std::mt19937 random(20261215);
  for (int i = 0; i < 3000; ++i) {
    const bool broken = i % 2 == 1;
    const std::string text = RandomText(random, broken);
    SCOPED_TRACE(testing::Message() << "text " << i << " of " << text.size() << " bytes");
    if (!broken) {
      EXPECT_TRUE(IsValidUtf8(text, GetParam()));
    }
    ExpectSameAsByteLoop(text);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace sobesednik
