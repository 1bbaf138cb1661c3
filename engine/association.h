// Association lookup and learning over the association file "Base\Words.Dat".
//
// A line is a key, the key separator "^" (the first "^" at the second
// character or later), then answers each followed by ";". The lookup answers
// a phrase with one answer of the first line whose key the step matcher finds
// in it; learning makes the phrase a key and records it as an answer to the
// program's previous reply.
#pragma once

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

// Loads the association file into `scratch` and looks for the first line,
// from line 1 on, that has answers and whose key the step matcher finds in
// memory.phrase_upper. On a find, draws one of its answers into
// memory.current_reply and sets *answered. On failure to load returns
// "Cannot open file Base\Words.Dat" and changes no reply.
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
