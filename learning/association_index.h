// AssociationIndex: the association file in memory while `learn` runs, with
// its keys in a text index, so that the key test and the search for the line
// to answer take no walk over the file.
//
// Lines keep the file's order: a key line is appended at the end, and a line
// that gains an answer moves to the end. A line keeps its number for good;
// the order is a list linked through the numbers, so a move costs no copy.
// For every key the index keeps the lines that bear it in file order, so "the
// first line whose key is K" is at hand. A key's text is read from that line,
// so no key is kept twice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/line_list.h"
#include "learning/arena_lines.h"
#include "learning/text_index.h"

namespace sobesednik {

class AssociationIndex {
 public:
  // Takes the file's entries as the program read them. Line 0, the header
  // line, takes no part in any key search.
  void Reset(LineList lines);

  // The key test: the number of the key `key` (TextHash `hash`) when a line
  // from line 1 on has it, else TextIndex::kNone. A number stays the key's
  // until the next Reset.
  uint32_t FindKey(std::string_view key, uint32_t hash) const {
    return key_index_.Find(key, hash, [this](uint32_t k) { return KeyText(k); });
  }

  // The text of key number `k`.
  std::string_view KeyText(uint32_t k) const;

  // Appends `line` as the new last line (a key line; line 0 when the file
  // was empty). Returns the number of its key, or TextIndex::kNone for a
  // header line or a line without a key. `key`, when not kNone, is the
  // number of the line's key, known from another line of that key since the
  // last Reset: the line is entered under it without a lookup.
  uint32_t AppendLine(std::string_view line, uint32_t key = TextIndex::kNone);

  // The answer append: the first line of key number `k` gains `display` as
  // an answer and moves to the end.
  void AppendAnswer(uint32_t k, std::string_view display);

  // The numbers of the lines in file order.
  std::vector<uint32_t> Order() const;

  // The text of line number `id`.
  std::string_view Line(uint32_t id) const { return lines_.lines[id]; }

 private:
  // The lines of one key, in file order: `ids` read from `start` round to
  // just before it. Moving the first to the end replaces it in place. Most
  // keys have one line: that is `only`, and `ids` stays empty (no
  // allocation) until a second line comes.
  struct KeyLines {
    uint32_t only = 0;
    uint32_t start = 0;
    std::vector<uint32_t> ids;

    uint32_t& first() { return ids.empty() ? only : ids[start]; }
    uint32_t first() const { return ids.empty() ? only : ids[start]; }
  };

  static constexpr uint32_t kNil = UINT32_MAX;

  // Enters line `id` under its key; returns the key's number, or kNone.
  uint32_t Index(uint32_t id);
  // Enters line `id` under key number `k`.
  void IndexUnder(uint32_t id, uint32_t k);
  // Puts line `id`, new or already in the order, at the end of the order.
  void LinkAtEnd(uint32_t id);

  ArenaLines lines_;  // by number
  // The file order: the line after and before each line, kNil at the ends.
  std::vector<uint32_t> next_, previous_;
  uint32_t head_ = kNil, tail_ = kNil;
  std::vector<KeyLines> keys_;
  TextIndex key_index_;  // key text -> number in keys_
};

}  // namespace sobesednik
