// TurnExplanation: what a reply turn would decide for one phrase on the
// knowledge as it stands, without changing anything.
//
// The decisions are walked in the turn's own order with the turn's own
// functions: the phrase forms, the insult scan and the topic scan over the
// built-in lists, the long-phrase test, the association lookup's search for
// the first answering line, and the choice of the question or statement
// pool. What a turn decides from the dialogue before (the repeat test, what
// it learns) or by chance (the die roll, which answer of a line is drawn) is
// told as such: the answers a draw chooses among, the die faces that send a
// long phrase to its pool.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "knowledge/knowledge_folder.h"
#include "platform/status.h"

namespace sobesednik {

// The rule that answers a phrase.
enum class TurnRule {
  kNone,         // the phrase is empty: a turn does nothing with it
  kInsult,       // an insult word is found: the insult pool answers
  kAssociation,  // an association line answers with one of its answers
  kTopicStop,    // a topic word and no association: the last reply is shown again
  kPool,         // the question or statement pool answers
};

// A key found in the phrase, and where it stands.
struct FoundKey {
  int line = -1;    // its entry number in its file or list, as `show` numbers them; -1: none
  std::string key;  // CP1251
};

struct TurnExplanation {
  std::string upper;    // the upper phrase, which the scans look in (CP1251)
  std::string display;  // the display phrase, which is shown and learned (CP1251)
  // What answers, unless the die sends a long phrase to the long-phrase pool.
  TurnRule rule = TurnRule::kNone;
  // The insult word found, its line in the built-in insult list (kInsult).
  FoundKey insult;
  // The first topic word found, its line in the built-in topic list, or
  // line -1. It decides the turn only when no association answers.
  FoundKey topic;
  // Of the six faces of the die, how many send the phrase to the long-phrase
  // pool "Base\BigString.Dat": 0 for a short phrase. On the other faces the
  // rule above answers. Not set for kInsult, which answers before the roll.
  int long_phrase_faces = 0;
  // kAssociation: the answering line of "Base\Words.Dat", the answers a
  // draw from it chooses among (CP1251, each equally likely, as the draw
  // copies them), and the later lines with answers whose key the phrase
  // holds too: the first line keeps them from answering it.
  FoundKey association;
  std::vector<std::string> answers;
  std::vector<FoundKey> outranked;
  // kPool: the pool drawn from ("Base\W1.Dat" or "Base\W2.Dat"), and whether
  // the display phrase already is one of its lines (from line 1 on): then a
  // turn learns it as a key only, else it learns it into a pool too once
  // the program has replied before.
  const char* pool = nullptr;
  bool pool_holds_phrase = false;
};

// Explains the turn that `phrase` (CP1251, as typed) would get on `folder` in
// the Cpu\User mode, with the built-in word lists: it loads "Base\Words.Dat"
// unless an insult decides, and for kPool the pool drawn from. Changes
// nothing. On failure returns the load's message ("Cannot open file
// Base\Words.Dat", with its reason), as the turn would fail.
Status ExplainTurn(const KnowledgeFolder& folder, std::string_view phrase,
                   TurnExplanation* explanation);

}  // namespace sobesednik
