// Association lookup and learning over the association file "Base\Words.Dat".
//
// A line is a key, the key separator "^" (the first "^" at the second
// character or later), then answers each followed by ";". The lookup answers
// a phrase with one answer of the first line whose key the step matcher finds
// in it; learning makes the phrase a key and records it as an answer to the
// program's previous reply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/random.h"
#include "engine/turn_memory.h"
#include "knowledge/knowledge_folder.h"
#include "knowledge/line_list.h"
#include "platform/status.h"

namespace sobesednik {

// The learned-phrase figure of the association file `words`: its lines
// after the header line, 0 when it has none (an empty file included).
inline int LearnedPhraseFigure(const LineList& words) {
  return words.Count() > 0 ? words.Count() - 1 : 0;
}

// Position of the key separator in `line`, or std::string_view::npos when the
// line has no key (empty, or no "^" after its first character).
size_t KeySeparatorOf(std::string_view line);

// The index of the first line of `words`, from line `from` on (1 and up:
// line 0 never answers), that has answers and whose key the step matcher
// finds in `phrase_upper`; -1 when none does. The lookup answers with this
// line; searching again from the line after it gives the lines that the
// phrase holds the keys of too, which the first one keeps from answering.
int FindAnsweringLine(const LineList& words, std::string_view phrase_upper, int from = 1);

// How many answers a draw from the association line `line` chooses among:
// one for every ";" of the line, those of its key included, and at least
// one. Never fails.
int32_t AnswerCount(std::string_view line);

// Answer number `number` (1 to AnswerCount) of the association line `line`,
// as the lookup copies it: from just after the key separator (number 1) or
// after the (number - 1)-th ";" of the line, its first character whatever it
// is, up to the next ";" or the end of the line. Never fails.
std::string AnswerOfLine(std::string_view line, int32_t number);

// Loads the association file into `scratch` and looks for the first line,
// from line 1 on, that has answers and whose key the step matcher finds in
// memory.phrase_upper (FindAnsweringLine). On a find, draws one of its
// answers into memory.current_reply and sets *answered. On failure to load
// returns "Cannot open file Base\Words.Dat" and changes no reply.
Status LookupAssociation(const KnowledgeFolder& folder, LineList& scratch, Random& random,
                         TurnMemory& memory, bool* answered);

// Learns from a turn whose reply came from the question or statement pool:
// unless a key equals memory.phrase_upper, adds the upper-cased display phrase
// as a new key line; then, when a key equals memory.last_reply_upper, appends the
// display phrase to that line as an answer and moves the line to the end.
// Load, change and one save run under the folder's lock; a step that changes
// nothing saves nothing. A failure returns the load's or save's message, and
// the file keeps its old content: the key line and the answer are saved
// together or not at all.
Status LearnAssociation(KnowledgeFolder& folder, LineList& scratch, std::string_view display,
                        TurnMemory& memory);

}  // namespace sobesednik
