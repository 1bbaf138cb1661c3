// The step matcher: is a key found in a phrase?
//
// One left-to-right walk over the phrase that compares each phrase character
// exactly once, with the key character the matched count points at. After a
// mismatch the character is not tried again as the key's first character, so
// an occurrence that begins inside a broken partial match is missed ("АБ" is
// not found in "ААБ"). The insult scan, the topic scan and the association
// lookup all use it.
#pragma once

#include <string_view>

namespace sobesednik {

// True when the walk matches all of `key` in `phrase`. An empty key is never
// found.
bool StepMatch(std::string_view key, std::string_view phrase);

}  // namespace sobesednik
