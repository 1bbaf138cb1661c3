// FindingsByPhrase: what was found of every phrase in the files, kept while the
// files are as they were read.
//
// What was found of a phrase in the files (its display form is in the pool
// it is drawn from; the number of the key that is its upper form; the number
// of the key its own key line bears) stays true while the files only grow,
// which they do between two readings: each finding is kept with the reading
// it was made in and counts for nothing after the files are read again.
#pragma once

#include <cstdint>
#include <vector>

#include "learning/text_index.h"

namespace sobesednik {

struct PhraseFindings {
  bool held = false;  // the display form is a line of its pool
  uint32_t reading = 0;
  uint32_t own_key = TextIndex::kNone;   // the key that is its upper form
  uint32_t line_key = TextIndex::kNone;  // the key of its key line
};

// The findings of every phrase, by the phrase's number in its PhraseBook.
class FindingsByPhrase {
 public:
  // Makes space for the findings of every phrase numbered up to `n`. Cannot
  // fail short of running out of memory.
  void Cover(uint32_t n) {
    if (n >= findings_.size()) findings_.resize(n + 1 + n / 2, PhraseFindings{false, reading_});
  }

  // The findings of phrase `n`, which must be covered, with what was found
  // in an earlier reading forgotten. The reference holds until the next
  // Cover.
  PhraseFindings& operator[](uint32_t n) {
    PhraseFindings& found = findings_[n];
    if (found.reading != reading_) found = PhraseFindings{false, reading_};
    return found;
  }

  // The files have been read again: every finding made in them is old.
  void NewReading() { ++reading_; }

 private:
  std::vector<PhraseFindings> findings_;
  uint32_t reading_ = 0;
};

}  // namespace sobesednik
