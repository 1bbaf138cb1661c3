// The step matcher: is a key found in a phrase?
//
// One left-to-right walk over the phrase that compares each phrase character
// exactly once, with the key character the matched count points at. After a
// mismatch the character is not tried again as the key's first character, so
// an occurrence that begins inside a broken partial match is missed ("АБ" is
// not found in "ААБ"). The insult scan, the topic scan and the association
// lookup all use it.
#pragma once

#include <cstddef>
#include <string_view>

namespace sobesednik {

// One step of the walk: the matched count after the phrase character `c` is
// compared with key character number `matched` (below key.size()): one more
// when they are equal, else 0, the character not tried again. The key is
// found when the count reaches key.size().
inline size_t StepMatchNext(std::string_view key, size_t matched, char c) {
  return c == key[matched] ? matched + 1 : 0;
}

// True when the walk matches all of `key` in `phrase`. An empty key is never
// found.
bool StepMatch(std::string_view key, std::string_view phrase);

// Whether the walk finds `found` in every phrase in which it finds `holder`,
// so that a key `found` standing before `holder` keeps it from ever
// answering. Decided over every state the two walks can be in together, so
// the phrases in which a partial match of one hides the other count too
// ("АББ" is found in "БАББ" but not in "АБАББ", which holds "БАББ"). False
// when either is empty. Never fails.
bool FoundWherever(std::string_view found, std::string_view holder);

}  // namespace sobesednik
