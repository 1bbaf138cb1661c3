// PhraseList: the phrases to learn, in order, each found in (or added to) the
// book of phrases.
//
// Phrases are added a piece of text at a time and found in the book together
// at the end of each piece, so that the book's table slots of the phrases a
// few ahead are on their way from memory while one is looked up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <vector>

#include "learning/huge_page_memory.h"
#include "learning/phrase_book.h"

namespace sobesednik {

// One phrase: its number in the list's PhraseBook, and whether it opens a
// dialogue (the first phrase of a text, which answers nothing).
struct MadePhrase {
  uint32_t number;
  bool opens_dialogue;
};

class PhraseList {
 public:
  PhraseList() = default;
  PhraseList(const PhraseList&) = delete;
  PhraseList& operator=(const PhraseList&) = delete;

  // Allows `count` phrases in all. Only before the first Add; cannot fail
  // short of running out of memory (std::bad_alloc).
  void Reserve(size_t count);
  // Adds a phrase, which the next LookUpAdded finds in the book or adds there:
  // `text` must stay as it is until then. More phrases than Reserve allowed,
  // or one longer than kLongestTypedPhrase, throw std::length_error.
  void Add(std::string_view text, bool opens_dialogue);
  // Whether as many phrases were added as Reserve allowed.
  bool Full() const { return phrases_.size() + pending_.size() >= capacity_; }
  // Finds every phrase added since the last LookUpAdded in the book and puts it
  // in the list. Cannot fail short of running out of memory.
  void LookUpAdded();

  // How many phrases were looked up.
  size_t size() const { return phrases_.size(); }
  // Phrase `n`, below size().
  const MadePhrase& operator[](size_t n) const { return phrases_[n]; }
  // How many looked-up phrases open no dialogue: the phrases to learn.
  size_t learnable() const { return learnable_; }
  // The forms of the phrases looked up.
  const PhraseBook& book() const { return book_; }

 private:
  std::pmr::vector<MadePhrase> phrases_{&HugePageMemory()};
  size_t capacity_ = 0;
  PhraseBook book_;
  // Phrases added since the last LookUpAdded, and their hashes.
  struct Pending {
    std::string_view text;
    bool opens_dialogue;
  };
  std::vector<Pending> pending_;
  std::vector<uint32_t> hashes_;
  size_t learnable_ = 0;
};

}  // namespace sobesednik
