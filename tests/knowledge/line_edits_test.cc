// The program's edits of a knowledge file's lines (a pool's new phrase, a new
// key with the answer moved to the end, forget's removals, a log block),
// made on lists loaded through the knowledge folder and saved back, against
// the same edits on a plain list of strings: every saved file is the
// document of those strings, byte for byte, whatever form the file was read
// from and however many rounds of edits the folder's kept lines go through.
// Also the files the folder refuses for holding too many lines for their
// size.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "knowledge/knowledge_folder.h"
#include "knowledge/line_list.h"
#include "tests/fakes/fake_file_system.h"
#include "text/cp1251.h"
#include "text/rtf_writer.h"

namespace sobesednik {
namespace {

using Lines = std::vector<std::string>;

std::string Cp(const char* utf8) { return Utf8ToCp1251(utf8); }

// One edit, applied alike to a LineList and to a list of strings.
struct Edit {
  enum Kind { kAppend, kRemove, kMoveToEnd } kind;
  std::string text;  // appended, or added to the moved line
  int index = 0;     // from the end when negative
};

// The pieces of `text` between its line breaks, as LineList::Append cuts it.
Lines Pieces(const std::string& text) {
  Lines pieces(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      pieces.emplace_back();
    } else {
      pieces.back() += text[i];
    }
  }
  return pieces;
}

int Where(const Edit& edit, int count) { return edit.index < 0 ? count + edit.index : edit.index; }

void Apply(const Edit& edit, Lines* lines) {
  const int at = Where(edit, static_cast<int>(lines->size()));
  switch (edit.kind) {
    case Edit::kAppend:
      for (std::string& piece : Pieces(edit.text)) lines->push_back(std::move(piece));
      return;
    case Edit::kRemove:
      lines->erase(lines->begin() + at);
      return;
    case Edit::kMoveToEnd: {
      std::string line = (*lines)[static_cast<size_t>(at)] + edit.text;
      lines->erase(lines->begin() + at);
      lines->push_back(std::move(line));
      return;
    }
  }
}

void Apply(const Edit& edit, LineList* list) {
  const int at = Where(edit, list->Count());
  switch (edit.kind) {
    case Edit::kAppend:
      list->Append(edit.text);
      return;
    case Edit::kRemove:
      list->Remove(at);
      return;
    case Edit::kMoveToEnd: {
      const std::string line = std::string(list->Entry(at)) + edit.text;
      list->Remove(at);
      list->Append(line);
      return;
    }
  }
}

// The starting lines: a header line, then keys with answers.
Lines Starting(int count) {
  Lines lines = {Cp("Ассоциации")};
  for (int i = 1; i < count; ++i) {
    lines.push_back(Cp("КЛЮЧ ") + std::to_string(i) + Cp(".^Ответ ") + std::to_string(i) + ";");
  }
  return lines;
}

std::string Joined(const Lines& lines, const char* end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The forms a file can be read from, all holding `lines`.
struct Form {
  const char* name;
  std::string (*bytes)(const Lines& lines);
};
const Form kForms[] = {
    {"RTF", [](const Lines& l) { return EncodeRtf(l); }},
    {"CP1251 with CR LF", [](const Lines& l) { return Joined(l, "\r\n"); }},
    {"CP1251 with LF, no final break",
     [](const Lines& l) {
       const std::string text = Joined(l, "\n");
       return text.substr(0, text.size() - 1);
     }},
    {"CP1251 with CR", [](const Lines& l) { return Joined(l, "\r"); }},
    {"UTF-8 with a byte order mark",
     [](const Lines& l) { return "\xEF\xBB\xBF" + Cp1251ToUtf8(Joined(l, "\r\n")); }},
};

// Rounds of edits; the folder saves the file after each round and the next
// round starts from the folder's load, which shares the lines it kept.
struct Script {
  const char* name;
  int lines;
  std::vector<std::vector<Edit>> rounds;
};

std::vector<Script> Scripts() {
  std::vector<Script> scripts = {
      {"a pool learns a phrase", 5, {{{Edit::kAppend, Cp("Новая фраза."), 0}}}},
      {"a new key, and the answer to the last reply moved to the end",
       5,
       {{{Edit::kAppend, Cp("НОВЫЙ КЛЮЧ.^"), 0}, {Edit::kMoveToEnd, Cp("Ответ.;"), 2}},
        {{Edit::kAppend, Cp("ЕЩЁ КЛЮЧ.^"), 0}, {Edit::kMoveToEnd, Cp("Другой.;"), -2}}}},
      {"the new key answered at once (the key just added moves)",
       4,
       {{{Edit::kAppend, Cp("САМ.^"), 0}, {Edit::kMoveToEnd, Cp("Себе.;"), -1}}}},
      {"forget drops the first, a middle and the last line",
       6,
       {{{Edit::kRemove, "", 1}, {Edit::kRemove, "", 2}, {Edit::kRemove, "", -1}}}},
      {"every line removed, then one learned",
       3,
       {{{Edit::kRemove, "", 0}, {Edit::kRemove, "", 0}, {Edit::kRemove, "", 0}},
        {{Edit::kAppend, Cp("Снова."), 0}}}},
      {"a log block: a text of several lines, its empty last line removed",
       3,
       {{{Edit::kAppend, "", 0},
         {Edit::kAppend, std::string(80, '-'), 0},
         {Edit::kAppend, Cp("USER:     Привет.\r\nCPU:     Здравствуй.\r\n"), 0},
         {Edit::kRemove, "", -1},
         {Edit::kAppend, std::string(53, '='), 0}}}},
  };
  // Many learning turns over the same kept lines, each a round of its own.
  Script turns{"two hundred learning turns", 300, {}};
  std::mt19937 random(21);
  for (int turn = 0; turn < 200; ++turn) {
    const int answered = 1 + static_cast<int>(random() % 290);
    turns.rounds.push_back(
        {{Edit::kAppend, Cp("КЛЮЧ ХОДА ") + std::to_string(turn) + ".^", 0},
         {Edit::kMoveToEnd, Cp("Ответ ") + std::to_string(turn) + ";", answered}});
  }
  scripts.push_back(turns);
  // Removals that come to outweigh the lines left, so the list packs them.
  Script removals{"most of a large file forgotten", 6000, {{}, {}}};
  for (int i = 0; i < 5500; ++i) removals.rounds[0].push_back({Edit::kRemove, "", 1 + i % 7});
  for (int i = 0; i < 300; ++i) {
    removals.rounds[1].push_back({Edit::kMoveToEnd, ";", 1 + (i * 37) % 190});
    removals.rounds[1].push_back({Edit::kRemove, "", 2});
  }
  scripts.push_back(removals);
  return scripts;
}

TEST(LineEdits, SavedFilesAreThoseOfTheSameEditsOnStrings) {
  const std::string name = "Base\\Words.Dat";
  const std::string path = "root/Base/Words.Dat";
  for (const Script& script : Scripts()) {
    for (const Form& form : kForms) {
      const std::string what = std::string(script.name) + ", read from " + form.name;
      FakeFileSystem fake;
      Lines expected = Starting(script.lines);
      fake.files[path] = form.bytes(expected);
      KnowledgeFolder folder(fake, "root");
      int round_number = 0;
      for (const std::vector<Edit>& round : script.rounds) {
        LineList list;
        ASSERT_TRUE(folder.Load(name, &list).ok()) << what;
        for (const Edit& edit : round) {
          Apply(edit, &expected);
          Apply(edit, &list);
        }
        ASSERT_TRUE(folder.Save(name, list).ok()) << what;
        ASSERT_EQ(fake.files[path], EncodeRtf(expected)) << what << ", round " << round_number;
        ++round_number;
      }
      // A folder of its own reads the file afresh.
      KnowledgeFolder other(fake, "root");
      LineList loaded;
      ASSERT_TRUE(other.Load(name, &loaded).ok()) << what;
      EXPECT_EQ(loaded.CopyLines(), expected) << what;
    }
  }
}

// A list held by one holder sees none of another's edits, however the edits
// are made over the lines both started from.
TEST(LineEdits, ListsEditedApartStayApart) {
  const LineList original(Starting(40));
  LineList first = original;
  LineList second = original;
  Lines first_expected = Starting(40), second_expected = Starting(40);
  std::mt19937 random(7);
  for (int i = 0; i < 300; ++i) {
    LineList& list = i % 2 == 0 ? first : second;
    Lines& expected = i % 2 == 0 ? first_expected : second_expected;
    const int at = 1 + static_cast<int>(random() % static_cast<unsigned>(list.Count() - 1));
    const Edit edit = i % 3 == 0   ? Edit{Edit::kAppend, "+" + std::to_string(i), 0}
                      : i % 3 == 1 ? Edit{Edit::kMoveToEnd, std::to_string(i), at}
                                   : Edit{Edit::kRemove, "", at};
    Apply(edit, &list);
    Apply(edit, &expected);
    // A copy taken between edits keeps what it had.
    const LineList snapshot = list;
    const Lines before = expected;
    Apply({Edit::kAppend, "later", 0}, &list);
    Apply({Edit::kAppend, "later", 0}, &expected);
    ASSERT_EQ(snapshot.CopyLines(), before) << i;
  }
  EXPECT_EQ(first.CopyLines(), first_expected);
  EXPECT_EQ(second.CopyLines(), second_expected);
  EXPECT_EQ(original.CopyLines(), Starting(40));
}

TEST(LineEdits, TakeTextRefusesMoreLinesThanAllowedAndKeepsTheList) {
  struct Case {
    std::string text;
    size_t lines;  // as SetText counts them
  };
  const Case cases[] = {
      {"", 0},
      {"a", 1},
      {"a\r\n", 1},
      {"a\r\nb", 2},
      {"\r\n\r\n", 2},
      {"\n\r", 2},
      {"a\rb\nc", 3},
      {"\r", 1},
      {std::string(17, '\n'), 17},
      {std::string(9, '\r') + "x", 10},
      {"a\r\n\r\nb\r", 3},
  };
  for (const Case& c : cases) {
    LineList list(Lines{"kept"});
    EXPECT_TRUE(list.TakeText(FileBytes(c.text), c.lines)) << testing::PrintToString(c.text);
    EXPECT_EQ(static_cast<size_t>(list.Count()), c.lines) << testing::PrintToString(c.text);
    if (c.lines == 0) continue;
    LineList refused(Lines{"kept"});
    EXPECT_FALSE(refused.TakeText(FileBytes(c.text), c.lines - 1))
        << testing::PrintToString(c.text);
    EXPECT_EQ(refused.CopyLines(), Lines{"kept"}) << testing::PrintToString(c.text);
  }
}

// A file of nothing but line breaks, past the lines its size allows, is
// refused with its reason before its index takes any memory; a small one, an
// RTF document of nothing but "\par" and a file of one long line load.
TEST(LineEdits, TheFolderRefusesAFileOfMoreLinesThanItsSizeAllows) {
  const uint64_t size = (uint64_t{12} << 20) * 2 + 2;  // past size / 2 + 12 Mi
  ASSERT_GT(size, MostLinesFor(size));
  FakeFileSystem fake;
  fake.files["root/Base/Pause.Dat"] = std::string(size, '\n');
  fake.files["root/Base/W1.Dat"] = std::string(1000, '\n');
  std::string pars = "{\\rtf1 ";
  for (int i = 0; i < 100000; ++i) pars += "\\par ";
  fake.files["root/Base/W2.Dat"] = pars + "}";
  fake.files["root/Base/X.Dat"] = std::string(3 << 20, 'x');
  KnowledgeFolder folder(fake, "root");

  LineList list(Lines{"kept"});
  const Status refused = folder.Load("Base\\Pause.Dat", &list);
  EXPECT_EQ(refused.message(), "Cannot open file Base\\Pause.Dat");
  EXPECT_EQ(refused.reason(), kTooManyLinesReason);
  EXPECT_EQ(list.CopyLines(), Lines{"kept"});

  ASSERT_TRUE(folder.Load("Base\\W1.Dat", &list).ok());
  EXPECT_EQ(list.Count(), 1000);
  ASSERT_TRUE(folder.Load("Base\\W2.Dat", &list).ok());
  EXPECT_EQ(list.Count(), 100000);
  ASSERT_TRUE(folder.Load("Base\\X.Dat", &list).ok());
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Entry(0).size(), size_t{3} << 20);
}

}  // namespace
}  // namespace sobesednik
