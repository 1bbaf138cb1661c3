// FakeKnowledgeFolder: a knowledge folder on an in-memory file system,
// holding every file the program needs (PutDefaultKnowledge), with helpers
// that write and read its files in UTF-8 so tests read naturally. Test
// fixtures derive from it beside ::testing::Test; `fs` and `folder` are
// built before the fixture's own members, which may use them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "knowledge/knowledge_folder.h"
#include "knowledge/line_list.h"
#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/fake_knowledge.h"

namespace sobesednik {

// The entries of the knowledge file `file` ("Words.Dat") of `folder` as the
// program reads them, in UTF-8; a failed read is a test failure and gives
// no entries.
inline std::vector<std::string> KnowledgeLines(const KnowledgeFolder& folder,
                                               const std::string& file) {
  LineList list;
  EXPECT_TRUE(folder.Load("Base\\" + file, &list).ok()) << file;
  std::vector<std::string> lines;
  for (const std::string& line : list.CopyLines()) lines.push_back(Utf(line));
  return lines;
}

class FakeKnowledgeFolder {
 public:
  FakeKnowledgeFolder() { PutDefaultKnowledge(); }

  // Writes every file back with its default content.
  void PutDefaultKnowledge() { sobesednik::PutDefaultKnowledge(fs); }

  static std::string PathOf(const std::string& file) { return FakeKnowledgePath(file); }

  // Writes a knowledge file as plain CP1251 text with CR LF line ends.
  void Put(const std::string& file, const std::vector<std::string>& utf8_lines) {
    PutKnowledgeFile(fs, file, utf8_lines);
  }

  // The entries of a knowledge file as the program reads it, in UTF-8.
  std::vector<std::string> Lines(const std::string& file) const {
    return KnowledgeLines(folder, file);
  }

  FakeFileSystem fs;
  KnowledgeFolder folder{fs, "root"};
};

}  // namespace sobesednik
