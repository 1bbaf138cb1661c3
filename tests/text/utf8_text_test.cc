// Tests of the UTF-8 check and of the conversion to CP1251, each kind of
// sequence, well-formed or not, at each place in an eight-byte word, against
// known answers; the conversion also
// in place, its output starting where its input does or three bytes before
// (as after a byte order mark).
#include "text/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "text/cp1251.h"

namespace sobesednik {
namespace {

struct Piece {
  const char* name;
  std::string bytes;
  bool well_formed;
};

// Each kind of sequence: ASCII, А-я at both ends of both leads' ranges, the
// other sequences, and malformed ones.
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

std::string Convert(std::string_view utf8) {
  std::string text(utf8.size(), '\0');
  text.resize(WellFormedUtf8ToCp1251(utf8, text.data()));
  return text;
}

// UTF-8 as CP1251 by the plain conversion, without what it marks "?".
std::string Dropping(std::string_view utf8) {
  std::string text = Utf8ToCp1251(utf8);
  std::erase(text, '?');
  return text;
}

// What comes before a piece, so that it starts at each byte of an eight-byte
// word, after ASCII, after letters, and after both.
std::vector<std::string> Befores() {
  std::vector<std::string> befores;
  for (int n = 0; n < 8; ++n) befores.push_back(std::string(n, 'a'));
  std::string letters;
  for (int n = 1; n <= 4; ++n) {
    letters += "я";
    befores.push_back(letters);
    befores.push_back("a" + letters);
  }
  befores.push_back("до ");
  return befores;
}

TEST(Utf8Text, ChecksAndConvertsEachKindOfSequence) {
  for (const Piece& piece : Pieces()) {
    for (const std::string& before : Befores()) {
      SCOPED_TRACE(std::string(piece.name) + " after \"" + before + "\"");
      const std::string text = before + piece.bytes + " после";
      EXPECT_EQ(IsValidUtf8(text), piece.well_formed);
      // What the plain conversion marks "?" is dropped: a character CP1251
      // cannot hold, and each byte that starts no well-formed sequence.
      EXPECT_EQ(Convert(text), Dropping(text));
      // In place, with ASCII after it that goes eight bytes a step.
      const std::string longer = text + ", then ASCII words";
      for (const size_t gap : {size_t{0}, size_t{3}}) {
        std::string buffer = std::string(gap, '#') + longer;
        const size_t size =
            WellFormedUtf8ToCp1251(std::string_view(buffer).substr(gap), buffer.data());
        EXPECT_EQ(buffer.substr(0, size), Dropping(longer)) << "output " << gap << " bytes before";
      }
    }
  }
}

TEST(Utf8Text, ConvertsKnownText) {
  const std::string utf8 = "Ёжик №5 — «Привет», ґ é 😀!";
  const std::string cp1251 =
      "\xA8\xE6\xE8\xEA \xB9"
      "5 \x97 \xAB\xCF\xF0\xE8\xE2\xE5\xF2\xBB, \xB4  !";
  EXPECT_EQ(Convert(utf8), cp1251);
}

}  // namespace
}  // namespace sobesednik
