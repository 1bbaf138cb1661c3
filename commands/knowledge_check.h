// The lint of a knowledge folder: what keeps an association key from
// answering as its writer meant, and what breaks a line of a pool.
//
// An association key answers every phrase in which the step matcher finds
// it, anywhere, and the first such line of the file answers alone. So a key
// can never answer (an earlier key, or an insult word, is found in every
// phrase that holds it; the same key stands above it; it has no answers; it
// holds lower-case letters, which an upper-cased phrase never does), it can
// answer phrases its writer did not mean (it is found inside words of other
// meaning, «скот» and «котлета» for КОТ, which a spelling dictionary lists),
// or it can miss phrases that hold it (a blank at its edge misses the
// phrase's first or last word; Ё misses the Е people type; the walk misses a
// key whose first letters end the word before it, «мне не грустно» for НЕ
// ГРУСТНО). A phrase such a key answers by mistake counts no more when an
// earlier line answers it first.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "commands/word_forms.h"
#include "knowledge/line_list.h"

namespace sobesednik {

struct CheckWarning {
  std::string file;     // the file's name: "Words.Dat"
  int line = 0;         // the entry's number, as `show` numbers it
  std::string subject;  // the key, or the pool line (CP1251)
  std::string reason;   // what is wrong and what to do (UTF-8)
  // The words or phrases the reason is about, every one (CP1251): the
  // reason names the first few.
  std::vector<std::string> words;
};

// A pool to check: its file name ("W2.Dat") and its entries.
using PoolToCheck = std::pair<std::string, LineList>;

// Every warning about the association file's entries `words` (line 0, its
// heading, is left alone) and the pools, in file and line order. The word
// lists of the dictionary checks come from `dictionary`; null leaves them
// out. Never fails.
std::vector<CheckWarning> CheckKnowledge(const LineList& words,
                                         const std::vector<PoolToCheck>& pools,
                                         const WordForms* dictionary);

}  // namespace sobesednik
