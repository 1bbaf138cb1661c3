// The phrases of a text to learn from.
//
// A text is plain UTF-8 or CP1251, an RTF document, or the program's own
// dialogue log, whose "USER:" and "CPU:" lines are the dialogue and whose other
// lines are skipped. Every non-empty line is one phrase, made as the console
// makes a typed line: characters CP1251 cannot hold are dropped and the phrase
// is cut to 255 characters.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/phrase_list.h"
#include "knowledge/file_bytes.h"

namespace sobesednik {

// The longest phrase, in characters, as the input field takes it.
inline constexpr size_t kLongestPhrase = 255;

// A line of UTF-8 text as a phrase: CP1251, characters it cannot hold (and
// bytes that are not UTF-8) dropped, cut to kLongestPhrase. Never fails.
std::string PhraseFromUtf8(std::string_view utf8);

// Makes the phrases of `texts`, one dialogue a text, into `list`, and
// finishes it. Each text is turned into its CP1251 in place a piece at a
// time, and the phrases of a piece are published as soon as it is done, so
// that another thread can learn them while the rest is made. The book of the
// list keeps what it needs of the phrases: each text's memory is given back
// once it is done. The texts must not be touched while this runs. Never
// fails: bytes that are not UTF-8 throughout are read as CP1251.
void MakePhrases(std::span<FileBytes> texts, PhraseList* list);

// The phrases of a text's bytes, in order, empty lines left out, made as
// MakePhrases makes them, on this thread. Never fails.
std::vector<std::string> DialoguePhrases(std::string_view bytes);

}  // namespace sobesednik
