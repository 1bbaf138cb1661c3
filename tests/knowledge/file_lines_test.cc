// Tests of reading a knowledge file's lines from a file system: documents of
// several pieces, decoded as they are read, give the lines their bytes give
// read whole, in every form and shape a file can have; and a file that
// fails part-way or holds too many lines leaves the list as it was.
#include "knowledge/file_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/failing_readers.h"
#include "tests/fakes/fake_file_system.h"
#include "text/cp1251.h"
#include "text/decode_text.h"
#include "text/rtf_reader.h"
#include "text/rtf_writer.h"

namespace sobesednik {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kPath = "root/Base/Words.Dat";

// Lines of Cyrillic text, numbered, `count` of them.
Lines Numbered(int count) {
  Lines lines;
  const std::string text = Utf8ToCp1251("Строка номер ");
  for (int i = 0; i < count; ++i) lines.push_back(text + std::to_string(i) + "^" + text);
  return lines;
}

// The lines the bytes give when decoded whole.
Lines WholeLines(const std::string& bytes) {
  LineList list;
  EXPECT_TRUE(DecodeTextLines(FileBytes(bytes), &list));
  return list.CopyLines();
}

TEST(ReadFileLines, EveryFormAndShapeGivesTheLinesOfTheWholeFile) {
  const Lines lines = Numbered(40000);  // about 1.7 MB of RTF: several pieces
  std::string plain;
  for (const std::string& line : lines) plain += line + "\r\n";
  const std::string rtf = EncodeRtf(lines);
  std::string lf_only_rtf, cr_only_rtf;
  for (const char c : rtf) {
    if (c != '\r') lf_only_rtf += c;
    if (c != '\n') cr_only_rtf += c;
  }
  // "\binN" data that holds line breaks, over the edges of pieces.
  std::string binary_rtf = "{\\rtf1\\ansi ";
  for (int i = 0; i < 30000; ++i) {
    binary_rtf += "\\'e0\\'e1 " + std::to_string(i) + "{\\pict\\bin40 " + std::string(19, '\n') +
                  "}{" + std::string(19, '\r') + "}\\par\r\n";
  }
  binary_rtf += "}";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"the program's RTF", rtf},
      {"RTF with LF line breaks", lf_only_rtf},
      {"RTF with CR line breaks", cr_only_rtf},
      {"RTF with binary data", binary_rtf},
      {"RTF with a line longer than a piece",
       "{\\rtf1 " + std::string(600000, 'a') + "\\par " + std::string(300000, 'b') + "}"},
      {"RTF followed by bytes without a break", rtf + std::string(700000, 'z') + "{\\rtf1 more}"},
      {"RTF cut short", rtf.substr(0, 900000)},
      {"RTF followed by notes over several pieces", rtf + "\r\n" + plain},
      {"RTF after a byte order mark and white space", "\xEF\xBB\xBF \r\n" + rtf},
      {"CP1251 text", plain},
      {"UTF-8 text with a byte order mark", "\xEF\xBB\xBF" + Cp1251ToUtf8(plain)},
      {"white space longer than a piece, then RTF", std::string(300000, ' ') + rtf},
  };
  for (const Case& c : cases) {
    FakeFileSystem fs;
    fs.files[kPath] = c.bytes;
    LineList list;
    std::string looked_at;
    uint64_t size = 0;
    ASSERT_TRUE(ReadFileLines(
                    fs, kPath, kKnowledgeFileLimits, &list,
                    [&](std::string_view bytes) { looked_at = bytes; }, &size)
                    .ok())
        << c.name;
    EXPECT_EQ(list.CopyLines(), WholeLines(c.bytes)) << c.name;
    EXPECT_EQ(size, c.bytes.size()) << c.name;
    // The look is at how the file begins: its form shows there.
    ASSERT_FALSE(looked_at.size() > c.bytes.size()) << c.name;
    EXPECT_EQ(looked_at, c.bytes.substr(0, looked_at.size())) << c.name;
    EXPECT_EQ(LooksLikeRtf(looked_at), LooksLikeRtf(c.bytes)) << c.name;
  }
}

TEST(ReadFileLines, LinesAppendedAfterTheDocumentAreKept) {
  const Lines lines = Numbered(20000);  // several pieces of RTF, then of notes
  std::string notes;
  for (const std::string& line : lines) notes += line + "\n";
  FakeFileSystem fs;
  fs.files[kPath] = EncodeRtf(lines) + Cp1251ToUtf8(notes);
  LineList list;
  ASSERT_TRUE(ReadFileLines(fs, kPath, kKnowledgeFileLimits, &list).ok());
  Lines both = lines;
  both.insert(both.end(), lines.begin(), lines.end());
  EXPECT_EQ(list.CopyLines(), both);
}

TEST(ReadFileLines, AFileReadWholeAgainOnlyWhenAPieceHoldsNoLineBreak) {
  const std::string rtf = EncodeRtf(Numbered(20000));
  struct Case {
    const char* name;
    std::string bytes;
    size_t reads;
  };
  const Case cases[] = {
      {"the program's RTF", rtf, 1},
      {"no break after the document's end", rtf + std::string(700000, 'z'), 1},
      {"a line longer than a piece", "{\\rtf1 " + std::string(600000, 'a') + "\\par\r\n}", 2},
  };
  for (const Case& c : cases) {
    FakeFileSystem fs;
    fs.files[kPath] = c.bytes;
    LineList list;
    ASSERT_TRUE(ReadFileLines(fs, kPath, kKnowledgeFileLimits, &list).ok()) << c.name;
    EXPECT_EQ(fs.reads.size(), c.reads) << c.name;
    EXPECT_EQ(list.CopyLines(), WholeLines(c.bytes)) << c.name;
  }
}

TEST(ReadFileLines, AFailureLeavesTheListAsItWas) {
  const std::string rtf = EncodeRtf(Numbered(20000));
  std::string plain;
  for (int i = 0; i < 100000; ++i) plain += "line " + std::to_string(i) + "\r\n";
  const std::string too_many(size_t{32} << 20, '\n');
  ASSERT_GT(too_many.size(), MostLinesFor(too_many.size()));
  struct Case {
    const char* name;
    std::string bytes;
    int good_reads;  // of the file's buffer, 256 KiB, before a read fails
    std::string reason;
  };
  const Case cases[] = {
      {"RTF failing in its first piece", rtf, 0, "input/output error"},
      {"RTF failing part-way", rtf, 2, "input/output error"},
      {"text failing after its first piece", plain, 1, "input/output error"},
      {"more lines than its size allows", too_many, 1000, kTooManyLinesReason},
  };
  for (const Case& c : cases) {
    FakeFileSystem fake;
    fake.files[kPath] = c.bytes;
    FailingReaders fs(fake, c.good_reads);
    LineList list;
    list.SetText("kept\r\nlines\r\n");
    const Status s = ReadFileLines(fs, kPath, kKnowledgeFileLimits, &list);
    EXPECT_EQ(s.reason(), c.reason) << c.name;
    EXPECT_EQ(list.CopyLines(), (Lines{"kept", "lines"})) << c.name;
  }
  FakeFileSystem empty;
  LineList list;
  EXPECT_EQ(ReadFileLines(empty, kPath, kKnowledgeFileLimits, &list).reason(), "no such file");
}

}  // namespace
}  // namespace sobesednik
