// WordForms: every form of every word of a spelling dictionary, as the step
// matcher meets them in a phrase: CP1251, through the upper-casing map, and
// grouped by the dictionary entry they are made from, so that the forms of
// one word (КОТ, КОТА, КОТОМ) can be told from another word that holds the
// same letters (СКОТ).
//
// The dictionary is a Hunspell one: a word list (".dic", its first line the
// number of entries, then "word/FLAGS" a line) and its affix file (".aff")
// beside it, both UTF-8, whose suffix rules ("SFX flag strip add condition")
// make the forms of an entry from its word. Prefix rules, which the Russian
// dictionary does not use, are left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/status.h"

namespace sobesednik {

class WordForms {
 public:
  // Reads the word list at `dic_path` (".dic") and the affix file of the same
  // name ending in ".aff", and makes every form. On failure (a file missing
  // or unreadable, not UTF-8) returns "Cannot open file <path>" with the
  // reason and leaves the forms as they were.
  Status Read(FileSystem& fs, const std::string& dic_path);

  // Makes the forms from the bytes of a word list and its affix file (UTF-8).
  // Lines it does not understand are skipped. Never fails.
  void Make(std::string_view dic, std::string_view aff);

  size_t FormCount() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  // Form `i` (below FormCount()), CP1251 upper case.
  std::string_view Form(size_t i) const {
    return std::string_view(text_).substr(starts_[i], starts_[i + 1] - starts_[i]);
  }

  size_t EntryCount() const { return entry_starts_.empty() ? 0 : entry_starts_.size() - 1; }
  // The entry form `i` is made from.
  uint32_t EntryOf(size_t i) const;
  // The forms of entry `e`: from FirstFormOf(e) up to FirstFormOf(e + 1),
  // the first of them the entry's own word.
  size_t FirstFormOf(uint32_t e) const { return entry_starts_[e]; }

 private:
  std::string text_;                    // every form, one after another
  std::vector<uint32_t> starts_;        // where each form starts, and the end
  std::vector<uint32_t> entry_starts_;  // the first form of each entry, and the count
};

}  // namespace sobesednik
