// The learning decisions of a reply turn, as pure functions over text.
//
// A turn that reaches the question and statement pools draws from the pool
// its display phrase chooses, learns the phrase into the pool the previous
// reply chooses, writes the phrase's upper display form as a new key line and
// appends the phrase as an answer to the previous reply's key line. The turn
// and the `learn` command both decide through these functions, so the two
// learn the same lines from the same phrases.
#pragma once

#include <memory_resource>
#include <string>
#include <string_view>

namespace sobesednik {

// The pool a reply is drawn from, and whose lines 1 on the membership test
// compares, for a display phrase: the question pool when its last character
// is "?", else the statement pool. Never fails.
const char* PoolDrawnFor(std::string_view display);

// The key line that association learning appends for a display phrase: its
// upper display form followed by the key separator "^". Never fails.
std::string NewKeyLine(std::string_view display);
// The same into *line, reusing its memory.
void NewKeyLine(std::string_view display, std::string* line);

// Appends `display` as an answer, followed by ";", to the association line
// `line` as stored. Never fails.
void AppendAnswer(std::string* line, std::string_view display);
void AppendAnswer(std::pmr::string* line, std::string_view display);

// The key of an association line (the text before the first "^" at the
// second character or later), or false when the line has none. Never fails.
bool KeyOf(std::string_view line, std::string_view* key);

}  // namespace sobesednik
