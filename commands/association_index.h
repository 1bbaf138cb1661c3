// AssociationIndex: the association file in memory while `learn` runs, with
// its keys in a hash map, so that the key test and the search for the line to
// answer take no walk over the file.
//
// Lines keep the file's order: a key line is appended at the end, and a line
// that gains an answer moves to the end. For every key the map keeps the lines
// that bear it in file order, so "the first line whose key is K" is at hand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/string_hash.h"
#include "knowledge/line_list.h"

namespace sobesednik {

class AssociationIndex {
 public:
  // Takes the file's entries as the program read them. Line 0, the header
  // line, takes no part in any key search.
  void Reset(LineList lines);

  // The key test: whether a line from line 1 on has the key `key`.
  bool HasKey(std::string_view key) const { return keys_.find(key) != keys_.end(); }

  // Appends `line` as the new last line (a key line; line 0 when the file
  // was empty).
  void AppendLine(std::string line);

  // The answer append: the first line (from line 1 on) whose key is `key`
  // gains `display` as an answer and moves to the end. False, and nothing
  // changed, when no line has that key.
  bool AppendAnswer(std::string_view key, std::string_view display);

  // The lines in file order. Drops the places of moved lines first.
  const LineList& lines();

 private:
  // The lines of one key, in file order: `ids` read from `start` round to
  // just before it. Moving the first to the end replaces it in place. Most
  // keys have one line: that is `only`, and `ids` stays empty (no
  // allocation) until a second line comes.
  struct KeyLines {
    uint32_t only = 0;
    uint32_t start = 0;
    std::vector<uint32_t> ids;
  };

  void Index(uint32_t id);
  void Compact();

  LineList lines_;           // in order, with empty places where lines moved away
  std::vector<bool> moved_;  // the places left by moved lines
  size_t moved_count_ = 0;
  StringMap<KeyLines> keys_;
};

}  // namespace sobesednik
