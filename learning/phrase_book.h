// PhraseBook: what learning needs to know of a phrase that depends on its
// text alone, worked out the first time the phrase comes and kept for every
// time it comes again.
//
// Chat repeats itself: in a long text most lines are lines said before. The
// forms of a phrase (upper-cased, display, its key line) and the pools its
// text chooses are made once, and the phrase is known by a number from then
// on. The forms' bytes lie in blocks that never move.
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "learning/text_index.h"

namespace sobesednik {

struct PhraseForms {
  // The phrase as said, its upper-cased form (the form keys are looked up
  // by), its display form (the form that is learned) and its key line lie
  // one after another from `forms`; the first two are `length` bytes long,
  // the key line one byte longer than the display form.
  const char* forms;
  uint32_t length;
  uint32_t display_length;
  uint32_t upper_hash;
  uint32_t display_hash;
  bool asks;             // its display form is drawn from the question pool
  bool question_next;    // a phrase said after it is learned into the question pool
  bool key_line_is_own;  // its key line's key is its upper form

  std::string_view Text() const { return {forms, length}; }
  std::string_view Upper() const { return {forms + length, length}; }
  std::string_view Display() const { return {forms + 2 * length, display_length}; }
  // The key line association learning adds for the phrase.
  std::string_view KeyLine() const {
    return {forms + 2 * length + display_length, display_length + 1};
  }
};

class PhraseBook {
 public:
  // Allows `count` distinct phrases in all. Only before the first Find;
  // cannot fail short of running out of memory (std::bad_alloc).
  void Reserve(size_t count);

  // The number of `phrase`, whose TextHash is `hash`, its forms made now if
  // it is new. More distinct phrases than allowed, or one longer than
  // kLongestTypedPhrase, throw std::length_error.
  uint32_t Find(std::string_view phrase, uint32_t hash);

  // Has the processor bring the table slot a phrase of TextHash `hash` is
  // looked for at into the cache, for a Find a little later. Changes nothing.
  void Prefetch(uint32_t hash) const { index_.Prefetch(hash); }

  // The forms of the phrase numbered `n`, a number Find returned. The
  // reference holds until the next Find.
  const PhraseForms& operator[](uint32_t n) const { return forms_[n]; }

 private:
  // The forms' bytes, in blocks that never move. Declared first: the forms
  // point into it.
  std::pmr::monotonic_buffer_resource text_{size_t{64} << 10};
  std::vector<PhraseForms> forms_;  // by the phrase's number
  size_t capacity_ = 0;
  TextIndex index_;
  std::string upper_, display_, key_line_;  // a new phrase's forms, on their way in
};

}  // namespace sobesednik
