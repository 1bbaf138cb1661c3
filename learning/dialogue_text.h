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

#include "engine/typed_phrase.h"
#include "knowledge/file_bytes.h"
#include "knowledge/file_system.h"
#include "knowledge/status.h"
#include "learning/phrase_list.h"

namespace sobesednik {

// A text to learn from: a file, read while it is made into phrases, or
// bytes had already (standard input).
struct TextToLearn {
  std::string path;  // empty: the text is `bytes`
  std::string name;  // as a failure names it: the path, or "(standard input)"
  FileBytes bytes;
};

// Makes the phrases of `texts`, one dialogue a text, into `list`. Every text
// is first read through once, to learn its form (UTF-8 or CP1251, RTF, the
// dialogue log); then a plain text is read again a piece at a time and turned
// into CP1251 in place, and an RTF document is read again whole and decoded
// whole. The list's book keeps what it needs of the phrases, and the bytes of
// a text in memory are given back once it is done. Bytes that are not UTF-8
// throughout are read as CP1251; a file that grows between the readings gives
// no more phrases than its first size allows. On failure returns "Cannot open
// file NAME" with the reason for the first text that cannot be read: when it
// failed in the first reading the list is empty.
Status MakePhrases(FileSystem& fs, std::span<TextToLearn> texts, PhraseList* list);

// The phrases of a text's bytes, in order, empty lines left out, made as
// MakePhrases makes them. Never fails.
std::vector<std::string> DialoguePhrases(std::string_view bytes);

}  // namespace sobesednik
