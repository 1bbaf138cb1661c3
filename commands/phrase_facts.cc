// PhraseBook: making a phrase's facts, and forgetting old findings.
#include "commands/phrase_facts.h"

#include "engine/learning_rules.h"
#include "engine/phrase.h"
#include "engine/pools.h"
#include "engine/texts.h"

namespace sobesednik {
namespace {

bool IsQuestionPool(std::string_view name) { return name == texts::kQuestionPool; }

}  // namespace

uint32_t PhraseBook::Find(std::string_view phrase, uint32_t hash) {
  // A phrase already met returns its old number. The index compares candidates by the text stored
  // in the book, not by hash alone.
  const uint32_t found =
      index_.Find(phrase, hash, [this](uint32_t n) { return Text(facts_[n]); });
  if (found != TextIndex::kNone) return found;

  std::string upper, display;
  UpperCased(phrase, &upper);
  DisplayForm(phrase, &display);
  const std::string key_line = NewKeyLine(display);
  // The four forms are appended together at `at`, in the order Upper, Display and KeyLine read
  // them back. Upper is read as `length` bytes, the same length as the phrase.
  PhraseFacts& facts = facts_.emplace_back();
  facts.at = static_cast<uint32_t>(texts_.size());
  facts.length = static_cast<uint32_t>(phrase.size());
  facts.display_length = static_cast<uint32_t>(display.size());
  texts_.append(phrase).append(upper).append(display).append(key_line);
  facts.upper_hash = TextHash(upper);
  facts.display_hash = TextHash(display);
  facts.asks = IsQuestionPool(PoolDrawnFor(display));
  facts.question_next = IsQuestionPool(LearningPoolAfter(phrase));
  std::string_view key;
  // This is true only when the key line yields a key and that key is exactly the phrase's upper
  // form.
  facts.key_line_is_own = KeyOf(key_line, &key) && key == upper;
  // The facts are stamped with the current reading, so operator[] does not clear them again before
  // anything has been found.
  facts.reading = reading_;
  const auto n = static_cast<uint32_t>(facts_.size() - 1);
  index_.Insert(hash, n);
  return n;
}

PhraseFacts& PhraseBook::operator[](uint32_t n) {
  PhraseFacts& facts = facts_[n];
  // Facts found in an earlier reading are reset. The facts that come from the text alone (forms,
  // hashes, pools) are kept.
  if (facts.reading != reading_) {
    facts.reading = reading_;
    facts.held = false;
    facts.own_key = TextIndex::kNone;
    facts.line_key = TextIndex::kNone;
  }
  return facts;
}

}  // namespace sobesednik
