// Tests of reading a knowledge file's bytes in whatever form it was saved:
// RTF, UTF-8 with or without a byte order mark, or CP1251.
#include "text/decode_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

#include "knowledge/line_list.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

// The UTF-8 byte order mark. The cases below show it dropped from the start whatever form follows,
// and a mark alone gives empty text.
const std::string kBom = "\xEF\xBB\xBF";

// DecodeText always returns CP1251. Valid UTF-8 is converted, with "?" for what CP1251 lacks, and
// bytes that are not valid UTF-8 pass unchanged: one trailing 0xFF keeps a whole UTF-8 text as it
// is. RTF at the start gives its text, with LF per paragraph. What follows the closing brace is
// decoded as text on a line of its own, and trailing blanks, NUL and 0x1A are dropped.
TEST(DecodeText, TellsTheFormsApart) {
  const std::string utf8 = "Привет,\r\nмир\rдо\nсвидания";
  const std::string cp1251 = Utf8ToCp1251(utf8);
  // Guards the cases built on this conversion: a wrong conversion would make them meaningless
  // rather than failing.
  ASSERT_EQ(cp1251.substr(0, 3), "\xCF\xF0\xE8");
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"ascii", "hello\r\nworld\n", "hello\r\nworld\n"},
      {"cp1251", cp1251, cp1251},
      {"utf-8", utf8, cp1251},
      {"utf-8 with a byte order mark", kBom + utf8, cp1251},
      {"byte order mark and ascii", kBom + "hi\r\n", "hi\r\n"},
      {"only a byte order mark", kBom, ""},
      {"byte order mark before cp1251", kBom + cp1251, cp1251},
      {"cp1251 after a long ascii start", "0123456789 abcdef " + cp1251,
       "0123456789 abcdef " + cp1251},
      {"utf-8 after a long ascii start", "0123456789 abcdef " + utf8,
       "0123456789 abcdef " + cp1251},
      {"utf-8 CP1251 cannot hold", "caf\xC3\xA9 \xF0\x9F\x98\x80 \xE2\x84\x96", "caf? ? \xB9"},
      {"utf-8 but for one byte is cp1251", utf8 + "\xFF", utf8 + "\xFF"},
      {"cp1251 with NUL", std::string("\xCF\0\xF0", 3), std::string("\xCF\0\xF0", 3)},
      {"rtf", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\par \\'e2\\'e5\\par}",
       Utf8ToCp1251("При\nве\n")},
      {"rtf after a byte order mark and blank lines", kBom + "\r\n {\\rtf1 a\\par}", "a\n"},
      {"rtf-like text further in", "note: {\\rtf1 a}", "note: {\\rtf1 a}"},
      // What follows the document's closing brace is lines of text.
      {"a note after the document", "{\\rtf1 a\\par\r\n}\r\nnote\r\n", "a\nnote\r\n"},
      {"a note in utf-8", "{\\rtf1 a\\par\r\n}" + utf8, "a\n" + cp1251},
      {"a note behind a document that ends mid-line", "{\\rtf1 a}b", "a\nb"},
      {"a note after blank lines", "{\\rtf1 a\\par}\r\n\r\nnote", "a\n\r\nnote"},
      {"blanks after the document", "{\\rtf1 a\\par}\r\n \r\n\t"s + '\0' + "\x1A", "a\n"},
      {"braces after the document", "{\\rtf1 a}}}", "a\n}}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeText(c.bytes), c.text) << c.name;
  }
}

TEST(DecodeText, LinesOfEveryFormAreTheSame) {
  const std::vector<std::string> lines = {Utf8ToCp1251("Привет"), "", Utf8ToCp1251("Ёж ёж")};
  const std::string forms[] = {
      Utf8ToCp1251("Привет\r\n\r\nЁж ёж\r\n"),
      "\xEF\xBB\xBF"
      "Привет\n\nЁж ёж",
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 "
      "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\par\r\n"
      "\\par\r\n\\'a8\\'e6 \\u1105?\\'e6\\par\r\n}",
  };
  for (const std::string& bytes : forms) {
    LineList list;
    list.SetText(DecodeText(bytes));
    EXPECT_EQ(list.CopyLines(), lines) << bytes;
  }
}

}  // namespace
}  // namespace sobesednik
