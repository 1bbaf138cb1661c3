// PhraseBook: making a phrase's forms and keeping them.
#include "learning/phrase_book.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/learning_rules.h"
#include "engine/phrase.h"
#include "engine/pools.h"
#include "engine/texts.h"
#include "engine/typed_phrase.h"

namespace sobesednik {
namespace {

// Gives each distinct phrase a number. Find looks the phrase up in the index first; on a miss it
// builds the upper-cased, display and key-line forms in reused buffers, copies all four into one
// arena block, and records the lengths, hashes and pool flags before indexing the new number.
// Reserve must come first, because it sets the cap Find enforces.
bool IsQuestionPool(std::string_view name) { return name == texts::kQuestionPool; }

}  // namespace

void PhraseBook::Reserve(size_t count) {
  forms_.reserve(count);
  capacity_ = count;
}

uint32_t PhraseBook::Find(std::string_view phrase, uint32_t hash) {
  const uint32_t found =
      index_.Find(phrase, hash, [this](uint32_t n) { return (*this)[n].Text(); });
  if (found != TextIndex::kNone) return found;
  // The cap is checked only after the lookup, so a known phrase is still found when the book is
  // full; with no Reserve, every new phrase throws.
  if (forms_.size() >= capacity_ || phrase.size() > kLongestTypedPhrase) {
    throw std::length_error("more phrases than the book allows");
  }

  // Made in a buffer kept from phrase to phrase.
  std::string& upper = upper_;
  std::string& display = display_;
  std::string& key_line = key_line_;
  UpperCased(phrase, &upper);
  DisplayForm(phrase, &display);
  NewKeyLine(display, &key_line);
  // For example, a 3-byte phrase with a 3-byte display and a 4-byte key line takes 3+3+3+4 = 13
  // bytes.
  const size_t size = 2 * phrase.size() + display.size() + key_line.size();
  char* const forms = static_cast<char*>(text_.allocate(size, 1));
  char* out = forms;
  for (const std::string_view form :
       {phrase, std::string_view(upper), std::string_view(display), std::string_view(key_line)}) {
    std::memcpy(out, form.data(), form.size());
    out += form.size();
  }

  // The number is forms_'s index, taken before emplace_back so it names the new entry.
  const auto n = static_cast<uint32_t>(forms_.size());
  PhraseForms& made = forms_.emplace_back();
  made.forms = forms;
  made.length = static_cast<uint32_t>(phrase.size());
  made.display_length = static_cast<uint32_t>(display.size());
  made.upper_hash = TextHash(upper);
  made.display_hash = TextHash(display);
  made.asks = IsQuestionPool(PoolDrawnFor(display));
  made.question_next = IsQuestionPool(LearningPoolAfter(phrase));
  std::string_view key;
  made.key_line_is_own = KeyOf(key_line, &key) && key == upper;
  // Inserted last, once forms_ holds the entry, since the index compares texts through (*this)[n].
  index_.Insert(hash, n);
  return n;
}

}  // namespace sobesednik
