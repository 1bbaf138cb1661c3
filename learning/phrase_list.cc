// PhraseList: its reserved space, and finding a piece's phrases in the book.
#include "learning/phrase_list.h"

#include <algorithm>
#include <stdexcept>

#include "learning/text_index.h"

namespace sobesednik {

void PhraseList::Reserve(size_t count) {
  phrases_.reserve(count);
  capacity_ = count;
  book_.Reserve(count);
}

void PhraseList::Add(std::string_view text, bool opens_dialogue) {
  // More phrases than allowed is MakePhrases' fault: it ends the program
  // rather than grow past the space the text's size allows.
  if (Full()) throw std::length_error("more phrases than the list allows");
  pending_.push_back({text, opens_dialogue});
}

void PhraseList::LookUpAdded() {
  const size_t count = pending_.size();
  hashes_.resize(count);
  for (size_t i = 0; i < count; ++i) hashes_[i] = TextHash(pending_[i].text);
  // Finding a phrase mostly waits for memory: the slots of the phrases a
  // few ahead are on their way meanwhile.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < std::min(count, kAhead); ++i) book_.Prefetch(hashes_[i]);
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) book_.Prefetch(hashes_[i + kAhead]);
    phrases_.push_back({book_.Find(pending_[i].text, hashes_[i]), pending_[i].opens_dialogue});
    if (!pending_[i].opens_dialogue) ++learnable_;
  }
  pending_.clear();
}

}  // namespace sobesednik
