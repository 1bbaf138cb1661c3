// PoolIndex: the question or statement pool in memory while `learn` runs,
// with its lines 1 on in a hash set for the membership test. The set holds
// line numbers, hashed and compared by the lines' text, so no line is kept
// twice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "commands/string_hash.h"
#include "knowledge/line_list.h"

namespace sobesednik {

class PoolIndex {
 public:
  PoolIndex() : members_(0, ByText{&lines_}, ByText{&lines_}) {}
  PoolIndex(const PoolIndex&) = delete;
  PoolIndex& operator=(const PoolIndex&) = delete;

  // Takes the pool's entries as the program read them.
  void Reset(LineList lines);

  // The membership test: whether `display` equals one of lines 1 on.
  bool Holds(std::string_view display) const { return members_.find(display) != members_.end(); }

  // Pool learning: `display` becomes the new last line.
  void Append(std::string_view display);

  const LineList& lines() const { return lines_; }

 private:
  // Hashes and compares line numbers by their lines' text, and finds them
  // by a text.
  struct ByText {
    using is_transparent = void;
    const LineList* lines;
    std::string_view Text(uint32_t line) const { return lines->lines()[line]; }
    size_t operator()(uint32_t line) const { return StringHash{}(Text(line)); }
    size_t operator()(std::string_view text) const { return StringHash{}(text); }
    bool operator()(uint32_t a, uint32_t b) const { return Text(a) == Text(b); }
    bool operator()(std::string_view a, uint32_t b) const { return a == Text(b); }
    bool operator()(uint32_t a, std::string_view b) const { return Text(a) == b; }
  };

  LineList lines_;
  std::unordered_set<uint32_t, ByText, ByText> members_;  // lines 1 on
};

}  // namespace sobesednik
