// PoolIndex: the question or statement pool in memory while `learn` runs,
// with its lines 1 on in a text index for the membership test.
#pragma once

#include <cstdint>
#include <string_view>

#include "knowledge/line_list.h"
#include "learning/arena_lines.h"
#include "learning/text_index.h"

namespace sobesednik {

class PoolIndex {
 public:
  // Takes the pool's entries as the program read them.
  void Reset(LineList lines);

  // The membership test: whether `display`, whose TextHash is `hash`, equals
  // one of lines 1 on.
  bool Holds(std::string_view display, uint32_t hash) const {
    return members_.Find(display, hash, [this](uint32_t line) { return Text(line); }) !=
           TextIndex::kNone;
  }

  // Pool learning: `display`, whose TextHash is `hash`, becomes the new last
  // line. Returns whether the membership test finds it now: false for a
  // line that lands on line 0 of an empty pool.
  bool Append(std::string_view display, uint32_t hash);

  // The lines, in file order.
  const ArenaLines::List& lines() const { return lines_.lines; }

 private:
  std::string_view Text(uint32_t line) const { return lines_.lines[line]; }

  ArenaLines lines_;
  TextIndex members_;  // lines 1 on
};

}  // namespace sobesednik
