// The three built-in word lists: insults, farewells and topic words.
//
// Each list is CP1251 text in upper case, line 0 empty; every scan starts at
// line 1. Blanks and punctuation inside a line are part of the key.
#pragma once

#include <string_view>

#include "knowledge/line_list.h"

namespace sobesednik {

// Insults: a phrase holding one draws a reply from the insult pool.
LineList InsultList();

// Farewells: a phrase equal to one closes the program after its reply.
LineList FarewellList();

// Topic words: a phrase holding one is not answered from the question and
// statement pools and is not learned.
LineList TopicList();

// The index of the first line of `keys`, from line 1 on, that the step
// matcher finds in `phrase_upper`; -1 when none is found. The insult scan and
// the topic scan of a turn. Never fails.
int FindKeyIn(const LineList& keys, std::string_view phrase_upper);

}  // namespace sobesednik
