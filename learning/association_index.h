// AssociationIndex: the association file in memory while `learn` runs, with
// its keys in a text index, so that the key test and the search for the line
// to answer take no walk over the file.
//
// Lines keep the file's order: a key line is appended at the end, and a line
// that gains an answer moves to the end. Equal lines that stand one after
// another are held once, as a run with a count: a phrase said over and over
// adds a line each time, and those lines cost memory once, however many the
// file holds. A run keeps its number for good; the order is a list of runs
// linked through the numbers, so a move costs no copy. For every key the
// index keeps its runs in file order, so "the first line whose key is K" is
// at hand. A key's text is read from its first run, so no key is kept twice.
#pragma once

#include <cstddef>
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

  // How many lines the file holds.
  size_t LineCount() const { return line_count_; }

  // Calls `take(line, count)` for every run of equal lines in file order:
  // the file is each `line` `count` times, in turn.
  template <typename Take>
  void ForEachRun(const Take& take) const {
    for (uint32_t run = head_; run != kNil; run = next_[run]) take(Text(run), count_[run]);
  }

  // The lines in file order, for a reader that asks for each place once or
  // more before the next (as RtfDocumentSource does): place 0 first, then each time
  // the place asked last or the one after it. Valid while the index does
  // not change.
  class LinesInOrder {
   public:
    explicit LinesInOrder(const AssociationIndex& index)
        : index_(index), run_(index.head_), near_(run_), far_(run_) {
      for (int i = 0; i < kFar; ++i) {
        if (i < kNear) near_ = Next(near_);
        far_ = Next(far_);
      }
    }
    std::string_view operator()(size_t place) {
      if (place != place_) {
        place_ = place;
        if (++in_run_ == index_.count_[run_]) {
          run_ = index_.next_[run_];
          in_run_ = 0;
          Prefetch();
        }
      }
      return index_.Text(run_);
    }

   private:
    // The runs lie in the order of their making, not the file's, and the
    // walk would wait for the memory at every one: it asks for a run's line
    // kFar runs ahead of its turn, and for that line's text kNear ahead.
    static constexpr int kNear = 4, kFar = 8;

    uint32_t Next(uint32_t run) const { return run == kNil ? kNil : index_.next_[run]; }

    void Prefetch() {
      near_ = Next(near_);
      far_ = Next(far_);
      if (near_ != kNil) __builtin_prefetch(index_.lines_.lines[near_].data());
      if (near_ != kNil) __builtin_prefetch(&index_.count_[near_]);
      if (far_ != kNil) __builtin_prefetch(&index_.lines_.lines[far_]);
    }

    const AssociationIndex& index_;
    uint32_t run_;
    uint32_t near_, far_;  // the runs kNear and kFar after run_, or kNil
    uint32_t in_run_ = 0;
    size_t place_ = 0;
  };

 private:
  // The runs of a key that has more than one, in file order: `ids` read
  // from `start` round to just before it. Moving the first to the end
  // replaces it in place.
  struct KeyRuns {
    uint32_t start = 0;
    std::vector<uint32_t> ids;
  };

  static constexpr uint32_t kNil = UINT32_MAX;
  // Marks a key's entry that is a place in many_, not a run's number.
  static constexpr uint32_t kMany = 0x80000000u;

  // The first run of key number `k` in file order.
  uint32_t FirstRun(uint32_t k) const {
    const uint32_t entry = keys_[k];
    if ((entry & kMany) == 0) return entry;
    const KeyRuns& runs = many_[entry & ~kMany];
    return runs.ids[runs.start];
  }

  std::string_view Text(uint32_t run) const { return lines_.lines[run]; }
  // A run of one line `text`, not yet in the order: a number a merge freed,
  // or a new one.
  uint32_t NewRun(std::string_view text);
  // Enters run `id` under its key; returns the key's number, or kNone.
  uint32_t Index(uint32_t id);
  // Enters run `id` under key number `k` as its last.
  void IndexUnder(uint32_t id, uint32_t k);
  // Puts run `id`, which is not in the order, at its end.
  void PushBack(uint32_t id);
  // Takes run `id` out of the order.
  void Unlink(uint32_t id);
  // Joins run `second` into `first` when they stand one after the other and
  // hold equal lines (neither being the header line).
  void JoinIfEqual(uint32_t first, uint32_t second);

  ArenaLines lines_;             // the text of each run, by number
  std::vector<uint32_t> count_;  // the lines of each run; 0 for a free number
  std::vector<uint32_t> free_;   // numbers of runs joined into others
  // The file order: the run after and before each run, kNil at the ends.
  std::vector<uint32_t> next_, previous_;
  uint32_t head_ = kNil, tail_ = kNil;
  size_t line_count_ = 0;
  // For every key the number of its one run, or kMany and its place in
  // many_: most keys have one run, and cost four bytes.
  std::vector<uint32_t> keys_;
  std::vector<KeyRuns> many_;
  TextIndex key_index_;  // key text -> number in keys_
};

}  // namespace sobesednik
