// Tests of the RTF writer: the exact shape of what it writes, that the result
// is a 7-bit document other readers accept, and that the reader gives back
// every entry byte for byte.
#include "text/rtf_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/cp1251.h"
#include "text/rtf_reader.h"

namespace sobesednik {
namespace {

using namespace std::string_literals;

const std::string kHeader =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs20 ";

// The entries the reader gives back from `rtf`, each ended by a line feed.
std::vector<std::string> ReadBack(const std::string& rtf) {
  const std::string text = DecodeRtf(rtf);
  std::vector<std::string> entries;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    entries.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last line feed";
  return entries;
}

TEST(EncodeRtf, ExactOutput) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    std::string body;
  };
  const Case cases[] = {
      {"no entries", {}, ""},
      {"one empty entry", {""}, "\\par\r\n"},
      {"cyrillic and escapes", {Utf8ToCp1251("Пр\t{x}\\")}, "\\'cf\\'f0\\tab \\{x\\}\\\\\\par\r\n"},
      {"control bytes and the high half",
       {"\x01\x1f\x7f\x80\xff"s, "a"},
       "\\'01\\'1f\x7f\\'80\\'ff\\par\r\na\\par\r\n"},
      {"NUL", {"a\0b"s}, "a\\'00b\\par\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeRtf(c.entries), kHeader + c.body + "}\r\n") << c.name;
  }
}

TEST(EncodeRtf, DocumentIsSevenBitAndLooksLikeRtf) {
  std::string every_byte;
  for (int b = 1; b < 256; ++b) every_byte += static_cast<char>(b);
  const std::string rtf = EncodeRtf({every_byte, Utf8ToCp1251("Ёлка №1")});
  EXPECT_TRUE(LooksLikeRtf(rtf));
  for (const char c : rtf) {
    EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  }
}

TEST(EncodeRtf, ReaderGivesBackEveryEntry) {
  std::string every_byte;  // CR and LF are what splits entries, so not here
  for (int b = 1; b < 256; ++b) {
    if (b != '\r' && b != '\n') every_byte += static_cast<char>(b);
  }
  const std::vector<std::vector<std::string>> sets = {
      {},
      {""},
      {"", "", ""},
      {Utf8ToCp1251("Привет"), Utf8ToCp1251("как дела?"), ""},
      {every_byte},
      {"a\tb", "\t", "\tx", "\t ", "\t1", "\t\t", "x\t"},
      {"\\", "{", "}", "\\par", "{\\rtf1 x}", "\\'cf", "\\u1055?", "\\bin3 abc", "\\*"},
      {" leading", "trailing ", "  ", " "},
      {"-5", "123", "0x", "5-"},
      {"\0"s, "a\0b"s, "\0\0"s},
      {"\x98\xA0\xAD\xFF"s, Utf8ToCp1251("«Ёж» — ґ"), "\x7F"},
  };
  for (const std::vector<std::string>& entries : sets) {
    EXPECT_EQ(ReadBack(EncodeRtf(entries)), entries);
  }
}

TEST(EncodeRtf, ReaderGivesBackRandomEntries) {
  // Bytes weighted towards the ones with escapes of their own.
  const std::string escaped =
      "\\{}\t \x01\x80\xff"
      "0-'a";
  std::mt19937 random(1945);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> entries(random() % 6);
    for (std::string& entry : entries) {
      entry.resize(random() % 40);
      for (char& c : entry) {
        if (random() % 2 == 0) {
          c = escaped[random() % escaped.size()];
        } else {
          do c = static_cast<char>(random() % 256);
          while (c == '\r' || c == '\n');
        }
      }
    }
    ASSERT_EQ(ReadBack(EncodeRtf(entries)), entries) << "round " << round;
  }
}

// The document given in pieces is the whole document, byte for byte, with
// entries that end exactly at a piece's end, span several pieces, or are
// all escapes (tabs take the most space).
TEST(RtfDocumentSource, JoinedPiecesAreTheWholeDocument) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {"a", "", "b"},
      {std::string(1000, 'x'), "short", std::string(333, '\xe0')},
      {std::string(700, '\t'), std::string(701, '{'), "\x01\x02"},
      std::vector<std::string>(500, "\xcf\xf0\xe8\xe2\xe5\xf2 {}"),
  };
  for (const std::vector<std::string>& entries : cases) {
    for (const size_t piece_size : {size_t{0}, size_t{257}, size_t{4096}, size_t{1} << 20}) {
      RtfDocumentSource pieces(entries, piece_size);
      std::string joined;
      for (std::string_view piece = pieces.Next(); !piece.empty(); piece = pieces.Next()) {
        ASSERT_LE(piece.size(), std::max<size_t>(piece_size, 256));
        joined += piece;
      }
      EXPECT_EQ(joined, EncodeRtf(entries)) << entries.size() << " entries, " << piece_size;
      EXPECT_EQ(pieces.size_given(), joined.size());
      EXPECT_TRUE(pieces.Next().empty()) << "a piece after the end";
    }
  }
}

// Every document the writer writes is recognised, fed in any pieces, and
// entries appended after it without its ending make the document of all the
// entries; a document the writer would not write, or one whose entries would
// not read back as they are, is not recognised.
TEST(WrittenRtfCheck, KnowsTheWritersDocumentsAndAppendingContinuesThem) {
  const auto holds = [](const std::string& bytes, size_t piece) {
    WrittenRtfCheck check;
    for (size_t at = 0; at < bytes.size(); at += piece) {
      check.Feed(std::string_view(bytes).substr(at, piece));
    }
    return check.IsWritersDocument();
  };
  std::mt19937 random(1812);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> old_entries(random() % 5), new_entries(random() % 4);
    for (auto* list : {&old_entries, &new_entries}) {
      for (std::string& entry : *list) {
        entry.resize(random() % 20);
        for (char& c : entry) {
          do c = static_cast<char>(random() % 256);
          while (c == '\r' || c == '\n');
        }
      }
    }
    const std::string old_document = EncodeRtf(old_entries);
    ASSERT_TRUE(holds(old_document, 1 + random() % 50)) << "round " << round;
    std::vector<std::string> all = old_entries;
    all.insert(all.end(), new_entries.begin(), new_entries.end());
    RtfDocumentSource appended(new_entries, 64);
    appended.ContinueDocument();
    std::string joined = old_document.substr(0, old_document.size() - kRtfEnding.size());
    for (std::string_view piece = appended.Next(); !piece.empty(); piece = appended.Next()) {
      joined += piece;
    }
    ASSERT_EQ(joined, EncodeRtf(all)) << "round " << round;
  }
  const std::string written = EncodeRtf({"a"});
  for (const std::string& not_written :
       {""s, "a\r\n"s, "{\\rtf1 a\\par}"s, written.substr(0, written.size() - 1), written + " ",
        kHeader + "\\'0d\\par\r\n}\r\n", kHeader + "\\'0a\\par\r\n}\r\n",
        kHeader + "\\'41\\par\r\n}\r\n", kHeader + "\\'E0\\par\r\n}\r\n",
        kHeader + "\\'09\\par\r\n}\r\n", kHeader + "a}\r\n", kHeader + "\xe0\\par\r\n}\r\n",
        kHeader + "\\b a\\par\r\n}\r\n", kHeader + "a\\par\n}\r\n"}) {
    EXPECT_FALSE(holds(not_written, 7)) << not_written;
  }
}

}  // namespace
}  // namespace sobesednik
