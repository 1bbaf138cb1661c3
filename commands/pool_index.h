// PoolIndex: the question or statement pool in memory while `learn` runs,
// with its lines 1 on in a hash set for the membership test.
#pragma once

#include <string>
#include <string_view>

#include "commands/string_hash.h"
#include "knowledge/line_list.h"

namespace sobesednik {

class PoolIndex {
 public:
  // Takes the pool's entries as the program read them.
  void Reset(LineList lines);

  // The membership test: whether `display` equals one of lines 1 on.
  bool Holds(std::string_view display) const { return members_.find(display) != members_.end(); }

  // Pool learning: `display` becomes the new last line.
  void Append(std::string_view display);

  const LineList& lines() const { return lines_; }

 private:
  LineList lines_;
  StringSet members_;  // lines 1 on
};

}  // namespace sobesednik
