// ArenaLines: the lines of a knowledge file while `learn` holds it, their
// texts kept in one arena.
//
// Learning adds tens of thousands of short lines and answers; as strings of
// their own each cost an allocation, a free and memory scattered over the
// heap. Here a line's text is carved from large blocks taken in turn, nothing
// is freed one by one, and all of it is let go at once.
#pragma once

#include <deque>
#include <memory_resource>
#include <string>
#include <string_view>

#include "knowledge/line_list.h"

namespace sobesednik {

struct ArenaLines {
  using Line = std::pmr::string;
  // The lines in order, in blocks of the allocator's: the list grows
  // without moving its lines, and takes no room it does not use.
  using List = std::deque<Line>;

  ArenaLines() = default;
  ArenaLines(const ArenaLines&) = delete;
  ArenaLines& operator=(const ArenaLines&) = delete;

  // Lets go of every line. Cannot fail.
  void Clear() {
    List().swap(lines);
    arena.release();
  }

  // Takes a copy of `from`'s lines, letting go of every line held before.
  // Cannot fail short of running out of memory.
  void Assign(const LineList& from) {
    Clear();
    for (int i = 0; i < from.Count(); ++i) lines.push_back(Make(from.Entry(i)));
  }

  // A line of text `text`, its memory in the arena.
  Line Make(std::string_view text) { return Line(text, &arena); }

  // Declared first: the lines' memory outlives the lines. Each block is
  // larger than the one before.
  std::pmr::monotonic_buffer_resource arena{size_t{64} << 10};
  List lines;
};

}  // namespace sobesednik
