// PhraseFacts: what learning needs to know of a phrase, worked out the first
// time the phrase comes and kept for every time it comes again.
//
// Chat repeats itself: in a long text most lines are lines said before. The
// forms of a phrase (upper-cased, display) and the pools its text chooses
// depend on the text alone, so they are made once. What was found of the
// phrase in the files (its display form is in the pool it is drawn from; the
// number of the key that is its upper form; the number of the key its own key
// line bears) stays true while the files only grow, which they do between two
// readings: each fact is kept with the reading it was found in and counts for
// nothing after the files are read again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/text_index.h"

namespace sobesednik {

struct PhraseFacts {
  // Where the phrase as said, its upper-cased form (the form keys are looked
  // up by), its display form (the form that is learned) and its key line lie,
  // one after another, in the book's texts; the first two are `length` bytes
  // long, the key line one byte longer than the display form.
  uint32_t at = 0;
  uint32_t length = 0;
  uint32_t display_length = 0;
  uint32_t upper_hash = 0;
  uint32_t display_hash = 0;
  bool asks = false;             // its display form is drawn from the question pool
  bool question_next = false;    // a phrase said after it is learned into the question pool
  bool key_line_is_own = false;  // its key line's key is its upper form

  // Found in the files, while `reading` is the current one.
  bool held = false;  // the display form is a line of its pool
  uint32_t reading = 0;
  uint32_t own_key = TextIndex::kNone;   // the key that is its upper form
  uint32_t line_key = TextIndex::kNone;  // the key of its key line
};

// The facts of every phrase met so far, found by the phrase's text. The
// texts are kept together in one place, so that finding a phrase mostly
// reads memory that finding the last ones read too.
class PhraseBook {
 public:
  // The number of the facts of `phrase`, made now if it is new. Cannot fail
  // short of running out of memory.
  uint32_t Find(std::string_view phrase) { return Find(phrase, TextHash(phrase)); }
  // The same for a phrase whose TextHash is `hash`.
  uint32_t Find(std::string_view phrase, uint32_t hash);

  // Readies the search for a phrase of TextHash `hash`, to be found a little
  // later. Changes nothing.
  void Prefetch(uint32_t hash) const { index_.Prefetch(hash); }

  // The facts numbered `n`, with what was found in the files forgotten if it
  // was found in an earlier reading. The reference holds until the next Find.
  PhraseFacts& operator[](uint32_t n);

  // The forms of a phrase; each holds until the next Find.
  std::string_view Text(const PhraseFacts& facts) const { return {texts_.data() + facts.at, facts.length}; }
  std::string_view Upper(const PhraseFacts& facts) const {
    return {texts_.data() + facts.at + facts.length, facts.length};
  }
  std::string_view Display(const PhraseFacts& facts) const {
    return {texts_.data() + facts.at + 2 * facts.length, facts.display_length};
  }
  // The key line association learning adds for the phrase.
  std::string_view KeyLine(const PhraseFacts& facts) const {
    return {texts_.data() + facts.at + 2 * facts.length + facts.display_length,
            facts.display_length + 1};
  }

  // The files have been read again: every fact found in them is old.
  void NewReading() { ++reading_; }

 private:
  std::vector<PhraseFacts> facts_;
  std::string texts_;  // every phrase's four forms
  TextIndex index_;
  uint32_t reading_ = 0;
};

}  // namespace sobesednik
