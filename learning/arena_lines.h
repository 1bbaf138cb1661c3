// ArenaLines: the lines of a knowledge file while `learn` holds it, their
// texts kept in one arena.
//
// Learning adds tens of thousands of short lines and answers; as strings of
// their own each cost an allocation, a free and memory scattered over the
// heap. Here a line's text is carved from large blocks taken in turn, nothing
// is freed one by one, and all of it is let go at once. The blocks come in
// huge pages (see HugePageMemory).
#pragma once

#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/line_list.h"
#include "learning/huge_page_memory.h"

namespace sobesednik {

struct ArenaLines {
  using Line = std::pmr::string;
  // The lines in order, the list's own memory taken from the arena too.
  using List = std::pmr::vector<Line>;

  ArenaLines() = default;
  ArenaLines(const ArenaLines&) = delete;
  ArenaLines& operator=(const ArenaLines&) = delete;

  // Takes a copy of `from`'s lines, letting go of every line held before.
  // Cannot fail short of running out of memory.
  void Assign(const LineList& from) {
    // The list's memory is the arena's: it goes with the arena.
    lines = List(&arena);
    arena.release();
    lines.reserve(static_cast<size_t>(from.Count()));
    for (int i = 0; i < from.Count(); ++i) lines.emplace_back(from.Entry(i));
  }

  // A line of text `text`, its memory in the arena.
  Line Make(std::string_view text) { return Line(text, &arena); }

  // Declared first: the lines' memory outlives the lines. The first block is
  // one huge page; each next one is larger.
  std::pmr::monotonic_buffer_resource arena{kHugePage, &HugePageMemory()};
  List lines{&arena};
};

}  // namespace sobesednik
