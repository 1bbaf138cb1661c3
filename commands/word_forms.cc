// Making the forms of a spelling dictionary's words with its suffix rules.
#include "commands/word_forms.h"

#include <algorithm>
#include <array>
#include <bitset>

#include "engine/phrase.h"
#include "platform/file_bytes.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

// One suffix rule: a word that ends as `condition` says and in `strip` loses
// `strip` and gains `add`.
struct SuffixRule {
  std::string strip;
  std::string add;
  // From the word's last character backwards: the characters each may be.
  std::vector<std::bitset<256>> condition;
};

// Splits on runs of spaces and tabs, so blanks at the edges or repeated blanks never give an empty
// field: "SFX  A 0 а ." gives five fields.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// A text ending in "\n" gives no empty last line, and a last line without "\n" is kept; "a\n\nb"
// gives "a", "" and "b".
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// "[абв]", "[^аб]", "." and single characters, one position each; the
// condition's last position is the word's last character. False when the
// text is not a condition.
bool ParseCondition(std::string_view text, std::vector<std::bitset<256>>* condition) {
  // The positions are gathered in text order and reversed at the end, so index 0 tests the word's
  // last character.
  std::vector<std::bitset<256>> positions;
  for (size_t i = 0; i < text.size(); ++i) {
    std::bitset<256> may;
    if (text[i] == '.') {
      may.set();
    } else if (text[i] == '[') {
      // A bracket with no closing "]" makes the whole condition invalid, and Make skips the rule.
      const size_t close = text.find(']', i);
      if (close == std::string_view::npos) return false;
      // A "^" right after "[" negates the set: the listed bytes are set and then flipped, so
      // "[^аб]" admits every byte but those two.
      const bool negated = i + 1 < close && text[i + 1] == '^';
      for (size_t c = i + (negated ? 2 : 1); c < close; ++c)
        may.set(static_cast<unsigned char>(text[c]));
      if (negated) may.flip();
      i = close;
    } else {
      may.set(static_cast<unsigned char>(text[i]));
    }
    positions.push_back(may);
  }
  condition->assign(positions.rbegin(), positions.rend());
  return true;
}

// The strip suffix and the condition are checked separately on the unstripped word. For a
// condition "[^е]ь", "конь" passes: position 0 is "ь" and position 1 is "н".
bool Applies(const SuffixRule& rule, std::string_view word) {
  if (!word.ends_with(rule.strip) || rule.condition.size() > word.size()) return false;
  for (size_t k = 0; k < rule.condition.size(); ++k) {
    if (!rule.condition[k].test(static_cast<unsigned char>(word[word.size() - 1 - k]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

Status WordForms::Read(FileSystem& fs, const std::string& dic_path) {
  // The extension after the last dot is replaced by ".aff", unless there is no dot or the dot is
  // followed by a "/": "dict/ru_RU.dic" gives "dict/ru_RU.aff" and "my.dir/ru" gives
  // "my.dir/ru.aff".
  const size_t dot = dic_path.rfind('.');
  const std::string aff_path =
      (dot == std::string::npos || dic_path.find('/', dot) != std::string::npos
           ? dic_path
           : dic_path.substr(0, dot)) +
      ".aff";
  FileBytes dic, aff;
  // Both files are read and checked before Make runs, so a failure on either one leaves the forms
  // untouched.
  for (auto [path, bytes] : {std::pair{&dic_path, &dic}, std::pair{&aff_path, &aff}}) {
    if (Status s = fs.ReadFile(*path, kKnowledgeFileLimits, bytes); !s.ok()) {
      return Status::CannotOpen(*path).WithReason(s.reason());
    }
    if (!IsValidUtf8(bytes->view())) {
      return Status::CannotOpen(*path).WithReason("it is not UTF-8 text");
    }
  }
  Make(dic.view(), aff.view());
  return Status::Ok();
}

void WordForms::Make(std::string_view dic_utf8, std::string_view aff_utf8) {
  // One list per flag byte. The affix text is converted to CP1251 first, so each letter of a
  // condition is one byte.
  std::array<std::vector<SuffixRule>, 256> rules;
  const std::string aff = Utf8ToCp1251(aff_utf8);
  for (const std::string_view line : Lines(aff)) {
    const std::vector<std::string_view> f = Fields(line);
    // A rule has five fields; the header of a rule group has four.
    if (f.size() < 5 || f[0] != "SFX" || f[1].size() != 1) continue;
    SuffixRule rule;
    // "0" stands for an empty strip or add. Whatever follows "/" in add is dropped, so no forms
    // are made from forms.
    rule.strip = f[2] == "0" ? "" : std::string(f[2]);
    rule.add = f[3] == "0" ? "" : std::string(f[3].substr(0, f[3].find('/')));
    if (!ParseCondition(f[4], &rule.condition)) continue;
    // Rules with the same flag keep their file order.
    rules[static_cast<unsigned char>(f[1][0])].push_back(std::move(rule));
  }

  text_.clear();
  // Both start arrays begin with 0, so form i spans starts_[i] to starts_[i + 1], and entry e owns
  // forms entry_starts_[e] to entry_starts_[e + 1].
  starts_.assign(1, 0);
  entry_starts_.assign(1, 0);
  const std::string dic = Utf8ToCp1251(dic_utf8);
  std::vector<std::string> forms;
  bool first = true;
  for (std::string_view line : Lines(dic)) {
    if (std::exchange(first, false)) continue;  // the number of entries
    const std::vector<std::string_view> f = Fields(line);
    if (f.empty()) continue;
    // Only the first field is used. A word with no "/" has no flags, and yields only its own form.
    const size_t slash = f[0].find('/');
    const std::string_view word = f[0].substr(0, slash);
    const std::string_view flags =
        slash == std::string_view::npos ? std::string_view() : f[0].substr(slash + 1);
    if (word.empty()) continue;
    forms.assign(1, std::string(word));
    for (const char flag : flags) {
      for (const SuffixRule& rule : rules[static_cast<unsigned char>(flag)]) {
        if (!Applies(rule, word)) continue;
        // For "кот" with strip "" and add "а", this gives "кота", which is upper-cased afterwards.
        std::string form(word.substr(0, word.size() - rule.strip.size()));
        form += rule.add;
        forms.push_back(std::move(form));
      }
    }
    // The entry's word first, then its other forms in order, each once.
    for (std::string& form : forms) UpperCase(form);
    // Sorting starts at index 1 so the entry's word stays first; the next line drops repeated
    // forms, and the one after drops forms equal to the word itself.
    std::sort(forms.begin() + 1, forms.end());
    forms.erase(std::unique(forms.begin() + 1, forms.end()), forms.end());
    forms.erase(std::remove(forms.begin() + 1, forms.end(), forms[0]), forms.end());
    for (const std::string& form : forms) {
      text_ += form;
      starts_.push_back(static_cast<uint32_t>(text_.size()));
    }
    // This records the number of forms so far: an entry with three forms after none turns
    // entry_starts_ from {0} into {0, 3}.
    entry_starts_.push_back(static_cast<uint32_t>(starts_.size() - 1));
  }
}

uint32_t WordForms::EntryOf(size_t i) const {
  // upper_bound finds the first entry start above i, and the entry before it owns i. With {0, 3,
  // 5}, both i = 3 and i = 4 give entry 1.
  const auto after = std::upper_bound(entry_starts_.begin(), entry_starts_.end(), i);
  return static_cast<uint32_t>(after - entry_starts_.begin() - 1);
}

}  // namespace sobesednik
