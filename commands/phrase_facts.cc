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

uint32_t PhraseBook::Find(std::string_view phrase) {
  const uint32_t hash = TextHash(phrase);
  const uint32_t found =
      index_.Find(phrase, hash, [this](uint32_t n) { return facts_[n].text; });
  if (found != TextIndex::kNone) return found;

  PhraseFacts& facts = facts_.emplace_back();
  facts.text = phrase;
  UpperCased(phrase, &facts.upper);
  facts.upper_hash = TextHash(facts.upper);
  DisplayForm(phrase, &facts.display);
  facts.display_hash = TextHash(facts.display);
  facts.asks = IsQuestionPool(PoolDrawnFor(facts.display));
  facts.question_next = IsQuestionPool(LearningPoolAfter(phrase));
  std::string_view key;
  const std::string key_line = NewKeyLine(facts.display);
  facts.key_line_is_own = KeyOf(key_line, &key) && key == facts.upper;
  facts.reading = reading_;
  const auto n = static_cast<uint32_t>(facts_.size() - 1);
  index_.Insert(hash, n);
  return n;
}

PhraseFacts& PhraseBook::operator[](uint32_t n) {
  PhraseFacts& facts = facts_[n];
  if (facts.reading != reading_) {
    facts.reading = reading_;
    facts.held = false;
    facts.own_key = TextIndex::kNone;
    facts.line_key = TextIndex::kNone;
  }
  return facts;
}

}  // namespace sobesednik
