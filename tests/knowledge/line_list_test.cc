// LineList: the one set of line rules behind the dialogue view, the transcript,
// the word lists and the scratch lists.
#include "knowledge/line_list.h"

#include <gtest/gtest.h>

namespace sobesednik {
namespace {

using Lines = std::vector<std::string>;

TEST(LineList, AppendAddsOneLinePerPieceBetweenBreaks) {
  struct Case {
    const char* name;
    std::string text;
    Lines lines;
  };
  // A break at the very end still opens a piece after it, so "a\r\nb\r\n" gives three lines, the
  // last empty; LF then CR is read as two breaks, which leaves an empty line between them.
  const Case cases[] = {
      {"a text without a break", "a", {"a"}},
      {"the empty text", "", {""}},
      {"a break in the middle", "a\r\nb", {"a", "b"}},
      {"two lines each ended by CR LF", "a\r\nb\r\n", {"a", "b", ""}},
      {"every kind of break", "a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"breaks alone", "\r\n\r\n", {"", "", ""}},
      {"a long line crossing many words",
       std::string(1000, 'x') + "\n" + std::string(7, 'y'),
       {std::string(1000, 'x'), std::string(7, 'y')}},
  };
  // Each case gets a fresh list, so lines appended by earlier cases never carry over.
  for (const Case& c : cases) {
    LineList list;
    list.Append(c.text);
    EXPECT_EQ(list.CopyLines(), c.lines) << c.name;
  }
}

// Unlike Append, SetText drops an empty remainder after a final break: "a\r\n" gives {"a"} and ""
// gives no lines at all, yet "\r\n" still gives one empty line.
TEST(LineList, SetTextDropsOnlyTheRemainderAfterAFinalBreak) {
  struct Case {
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\n", {"a"}},
      {"a\r", {"a"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\r\n", {""}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {std::string("n\0l\r\n", 5), {std::string("n\0l", 3)}},
  };
  for (const Case& c : cases) {
    LineList list;
    list.SetText(c.text);
    // PrintToString shows the text with its breaks and the embedded NUL escaped, so a failing case
    // is readable.
    EXPECT_EQ(list.CopyLines(), c.lines) << testing::PrintToString(c.text);
    EXPECT_EQ(list.Count(), static_cast<int>(c.lines.size()));
  }
}

// Each SetText leaves exactly the new text's lines, whether the old content had more lines or
// fewer.
TEST(LineList, SetTextReplacesLongerAndShorterContentWhole) {
  LineList list;
  list.SetText("first long line\r\nsecond\r\nthird\r\n");
  list.SetText("x\r\ny\r\n");
  EXPECT_EQ(list.CopyLines(), (Lines{"x", "y"}));
  list.SetText("1\n2\n3\n4\n");
  EXPECT_EQ(list.CopyLines(), (Lines{"1", "2", "3", "4"}));
  list.SetText("");
  EXPECT_EQ(list.Count(), 0);
}

// Negative, too-large and INT32_MIN indexes read as "" and Remove leaves the lines untouched; a
// valid Remove(0) then shifts "b" to index 0.
TEST(LineList, IndexesOutOfRangeReadEmptyAndRemoveNothing) {
  LineList list;
  list.Append("a\r\nb");
  for (int index : {-1, 2, 1000, INT32_MIN}) {
    EXPECT_EQ(list.Entry(index), "") << index;
    list.Remove(index);
  }
  EXPECT_EQ(list.CopyLines(), (Lines{"a", "b"}));
  list.Remove(0);
  EXPECT_EQ(list.CopyLines(), (Lines{"b"}));
  EXPECT_EQ(list.Entry(0), "b");
}

TEST(LineList, JoinedTextEndsEveryLineWithCrLf) {
  LineList list;
  EXPECT_EQ(list.JoinedText(), "");
  list.Append("a\r\n\r\nb");
  EXPECT_EQ(list.JoinedText(), "a\r\n\r\nb\r\n");
  // Appending a joined text adds its lines and one empty line for its end.
  LineList copy;
  // The joined text ends in CR LF, and Append keeps the empty piece after a final break, so the
  // copy gains a fourth, empty line.
  copy.Append(list.JoinedText());
  EXPECT_EQ(copy.CopyLines(), (Lines{"a", "", "b", ""}));
}

// Copies share their lines; a change to one copies them first, whichever
// operation makes it, and the other copy keeps what it had.
TEST(LineList, CopiesShareLinesUntilOneChanges) {
  struct Case {
    const char* name;
    // A plain function pointer, which the capture-free lambdas below convert to.
    void (*change)(LineList&);
    Lines changed;
  };
  const Case cases[] = {
      {"Append", [](LineList& l) { l.Append("c"); }, {"a", "b", "c"}},
      {"Remove", [](LineList& l) { l.Remove(0); }, {"b"}},
      {"a line moved to the end",
       [](LineList& l) {
         // The line is taken into its own string before Remove, so the appended text does not
         // depend on the removed entry.
         const std::string line(l.Entry(0));
         l.Remove(0);
         l.Append(line + "!");
       },
       {"b", "a!"}},
      {"SetText", [](LineList& l) { l.SetText("x\ny"); }, {"x", "y"}},
      {"Clear", [](LineList& l) { l.Clear(); }, {}},
  };
  for (const Case& c : cases) {
    const LineList original(Lines{"a", "b"});
    LineList copy = original;
    // Sharing is checked before the change, so the later EXPECT_FALSE shows that the change itself
    // separated the two lists.
    EXPECT_TRUE(copy.SharesLinesWith(original)) << c.name;
    c.change(copy);
    EXPECT_EQ(copy.CopyLines(), c.changed) << c.name;
    EXPECT_EQ(original.CopyLines(), (Lines{"a", "b"})) << c.name;
    EXPECT_FALSE(copy.SharesLinesWith(original)) << c.name;
  }
}

}  // namespace
}  // namespace sobesednik
