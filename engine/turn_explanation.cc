// The explanation of a turn, decision by decision as Conversation::Decide
// takes them.
#include "engine/turn_explanation.h"

#include "engine/association.h"
#include "engine/learning_rules.h"
#include "engine/phrase.h"
#include "engine/pools.h"
#include "engine/texts.h"
#include "engine/word_lists.h"

namespace sobesednik {
namespace {

FoundKey KeyAt(const LineList& list, int line, size_t key_length) {
  // With std::string_view::npos as key_length, substr keeps the whole entry.
  return {line, std::string(list.Entry(line).substr(0, key_length))};
}

}  // namespace

Status ExplainTurn(const KnowledgeFolder& folder, std::string_view phrase,
                   TurnExplanation* explanation) {
  TurnExplanation result;
  const std::string one_line = OneLine(phrase);
  // A phrase of line breaks alone, such as "\r\n", becomes empty and is explained as kNone, with
  // every other field left at its default.
  if (one_line.empty()) {
    *explanation = std::move(result);
    return Status::Ok();
  }
  result.upper = UpperCased(one_line);
  result.display = DisplayForm(one_line);

  const LineList insults = InsultList();
  // The insult scan returns before "Base\Words.Dat" is loaded, so a missing words file cannot fail
  // an insult phrase, and long_phrase_faces stays 0.
  if (const int line = FindKeyIn(insults, result.upper); line >= 0) {
    result.rule = TurnRule::kInsult;
    result.insult = KeyAt(insults, line, std::string_view::npos);
    *explanation = std::move(result);
    return Status::Ok();
  }
  const LineList topics = TopicList();
  if (const int line = FindKeyIn(topics, result.upper); line >= 0) {
    // The topic is only recorded here; it decides the turn further down, and only when no
    // association answers.
    result.topic = KeyAt(topics, line, std::string_view::npos);
  }
  // This counts how many of the die's six faces would send the display phrase to the long-phrase
  // pool.
  for (int32_t face = 1; face <= 6; ++face) {
    if (DrawsLongPhraseReply(face, result.display)) ++result.long_phrase_faces;
  }

  LineList words;
  // On a failed load the function returns before it writes *explanation.
  if (Status s = folder.Load(texts::kWordsFile, &words); !s.ok()) return s;
  if (const int line = FindAnsweringLine(words, result.upper); line >= 0) {
    const std::string_view entry = words.Entry(line);
    result.rule = TurnRule::kAssociation;
    result.association = KeyAt(words, line, KeySeparatorOf(entry));
    for (int32_t number = 1; number <= AnswerCount(entry); ++number) {
      result.answers.push_back(AnswerOfLine(entry, number));
    }
    // Each search starts one line past the last hit, so every later answering line is listed once,
    // in file order, until the search returns a negative line.
    for (int later = FindAnsweringLine(words, result.upper, line + 1); later >= 0;
         later = FindAnsweringLine(words, result.upper, later + 1)) {
      result.outranked.push_back(KeyAt(words, later, KeySeparatorOf(words.Entry(later))));
    }
  } else if (result.topic.line >= 0) {
    result.rule = TurnRule::kTopicStop;
  } else {
    result.rule = TurnRule::kPool;
    result.pool = PoolDrawnFor(result.display);
    LineList pool;
    // As with the words file, a failed pool load leaves *explanation unchanged.
    if (Status s = folder.Load(result.pool, &pool); !s.ok()) return s;
    result.pool_holds_phrase = PoolHolds(pool, result.display);
  }
  *explanation = std::move(result);
  return Status::Ok();
}

}  // namespace sobesednik
