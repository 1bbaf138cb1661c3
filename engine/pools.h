// Reply pools: files of stock replies, one per line, drawn at random; the
// question and statement pools also grow with the phrases people say.
#pragma once

#include <string>
#include <string_view>

#include "engine/random.h"
#include "knowledge/knowledge_folder.h"
#include "knowledge/line_list.h"
#include "platform/status.h"

namespace sobesednik {

// Loads the pool file `pool` into `scratch` and sets *reply to the line at
// Random(Count), line 0 included, unchanged; the empty string for an empty
// pool. On failure returns "Cannot open file <pool>" and leaves *reply alone.
Status DrawFromPool(const KnowledgeFolder& folder, const char* pool, LineList& scratch,
                    Random& random, std::string* reply);

// True when `display` equals one of lines 1 to Count - 1 of `pool` (line 0
// is never compared).
bool PoolHolds(const LineList& pool, std::string_view display);

// The pool a display phrase is learned into after `last_reply`: the question
// pool when the reply holds a "?" anywhere, else the statement pool.
const char* LearningPoolAfter(std::string_view last_reply);

// Appends `display` to the pool file `pool` as a new last line: load, append
// and save under the folder's lock, through `scratch`. On failure returns the
// load's or save's message and the file keeps its old content.
Status LearnIntoPool(KnowledgeFolder& folder, const char* pool, LineList& scratch,
                     std::string_view display);

}  // namespace sobesednik
