// The lint of a knowledge folder, one kind of fault after another.
#include "commands/knowledge_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/association.h"
#include "engine/phrase.h"
#include "engine/step_matcher.h"
#include "engine/typed_phrase.h"
#include "engine/word_lists.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

constexpr auto npos = std::string_view::npos;
constexpr const char* kWordsName = "Words.Dat";

// How many words a warning names before it says how many more there are.
constexpr size_t kWordsNamed = 6;

// A run of one or two letters at an edge of a key of several words ends or
// starts a great many words, nearly all of which never stand next to it;
// the dictionary knows no word's frequency, so for such a run only the
// common short words of kCommonShortWords are looked at (МНЕ for НЕ, ДА for
// А), and МНЕ only before a word that can follow it. The words glued to a
// longer first or last word («утроба», «гимне», «несколько» before СКОЛЬКО
// ТЕБЕ) are left alone: a key of several words is a set phrase, and what
// such a glued word makes of it is no phrase anybody types.
constexpr size_t kShortRun = 2;

// From this many letters on a run is the stem of the words that begin with
// it.
constexpr size_t kLongRun = 5;

// The short words that stand next to other words in everyday phrases:
// pronouns, prepositions, conjunctions, particles.
bool IsCommonShortWord(std::string_view upper) {
  static const std::unordered_set<std::string> kWords = [] {
    std::unordered_set<std::string> words;
    for (const char* w :
         {"А",    "И",    "Я",    "В",     "К",     "С",      "У",   "О",     "НО",   "ДА",
          "НЕ",   "НИ",   "НА",   "ЗА",    "ПО",    "ДО",     "ОТ",  "ИЗ",    "СО",   "КО",
          "ВО",   "ОБ",   "ЖЕ",   "ЛИ",    "БЫ",    "ТЫ",     "ВЫ",  "МЫ",    "ОН",   "ОНА",
          "ОНО",  "ОНИ",  "МНЕ",  "ТЕБЕ",  "ЕЙ",    "ЕМУ",    "ИМ",  "ИХ",    "ЕГО",  "ЕЁ",
          "ЕЕ",   "НАС",  "ВАС",  "ТАК",   "КАК",   "ТАМ",    "ТУТ", "ГДЕ",   "ВСЕ",  "ВСЁ",
          "УЖЕ",  "ЕЩЕ",  "ЕЩЁ",  "ВОТ",   "ЭТО",   "ТО",     "ЧТО", "КТО",   "НЕТ",  "НУ",
          "ОЙ",   "АХ",   "ЭХ",   "АГА",   "УГУ",   "ПРИ",    "БЕЗ", "ПРО",   "НАД",  "ПОД",
          "МОЙ",  "ТВОЙ", "СВОЙ", "ОЧЕНЬ", "ТОЖЕ",  "ТОЛЬКО", "ЧЕМ", "ЧТОБЫ", "ЕСЛИ", "КОГДА",
          "ПОКА", "ВЕДЬ", "ДАЖЕ", "ЗДЕСЬ", "СЕЙЧАС"}) {
      words.insert(Utf8ToCp1251(w));
    }
    return words;
  }();
  return kWords.count(std::string(upper)) != 0;
}

// Whether `word`, the word after МНЕ, can stand there: a word in -О
// («грустно», «до»), ОЧЕНЬ, a verb of the third person or an infinitive
// («хочется», «хватает», «спать»), or a preposition of one or two letters
// («с кем»). A verb of the first person, in the past or bidding, and a short
// adjective need «я» or «ты» («мне не хочу», «мне не устал», «мне не рад» are
// no phrases).
bool CanFollowMne(std::string_view word) {
  static const std::vector<std::string> kEndings = [] {
    std::vector<std::string> endings;
    for (const char* e : {"О", "ЧЕНЬ", "ТСЯ", "ТЬСЯ", "ТЬ", "ЕТ", "ЁТ"}) {
      endings.push_back(Utf8ToCp1251(e));
    }
    return endings;
  }();
  if (word.size() <= 2) return true;
  return std::any_of(kEndings.begin(), kEndings.end(),
                     [&](const std::string& e) { return word.ends_with(e); });
}

// Whether the common short word `glued` can stand right before `next`, the
// key's word after its first one: МНЕ only before what CanFollowMne allows;
// a preposition or a pronoun that names who does something never before
// such a pronoun («за ты», «она ты» are no phrases), and neither a
// preposition nor КОГДА, ПОКА, ЕСЛИ, ЧТОБЫ before the conjunctions А, И, НО,
// ДА («за а ты», «когда да»).
bool CanStandBefore(std::string_view glued, std::string_view next) {
  static const std::unordered_set<std::string> kWho = [] {
    std::unordered_set<std::string> words;
    for (const char* w : {"Я", "ТЫ", "ОН", "ОНА", "ОНО", "МЫ", "ВЫ", "ОНИ"}) {
      words.insert(Utf8ToCp1251(w));
    }
    return words;
  }();
  static const std::unordered_set<std::string> kPrepositions = [] {
    std::unordered_set<std::string> words;
    for (const char* w : {"В",  "К",  "С",  "У",  "О",  "НА",  "ЗА",  "ПО",  "ДО",  "ОТ",
                          "ИЗ", "СО", "КО", "ВО", "ОБ", "ПРИ", "БЕЗ", "ПРО", "НАД", "ПОД"}) {
      words.insert(Utf8ToCp1251(w));
    }
    return words;
  }();
  static const std::unordered_set<std::string> kConjunctions = [] {
    std::unordered_set<std::string> words;
    for (const char* w : {"А", "И", "НО", "ДА"}) words.insert(Utf8ToCp1251(w));
    return words;
  }();
  static const std::unordered_set<std::string> kBeforeAClause = [] {
    std::unordered_set<std::string> words;
    for (const char* w : {"КОГДА", "ПОКА", "ЕСЛИ", "ЧТОБЫ"}) words.insert(Utf8ToCp1251(w));
    return words;
  }();
  if (glued == Utf8ToCp1251("МНЕ")) return CanFollowMne(next);
  const std::string g(glued), n(next);
  if (kWho.count(n) != 0 && (kWho.count(g) != 0 || kPrepositions.count(g) != 0)) return false;
  return kConjunctions.count(n) == 0 ||
         (kPrepositions.count(g) == 0 && kBeforeAClause.count(g) == 0);
}

// The endings that make a word of the same root from a word of four letters
// or fewer: МАМА of МАМ, УЖИНАТЬ of УЖИН, КОТИК and КОТЁНОК of КОТ, and the
// case endings of the forms the dictionary lists as words of their own
// (ВРАЧОМ). What else goes on past the word is another word («котлета»,
// «который»).
bool IsDerivingEnding(std::string_view rest) {
  static const std::unordered_set<std::string> kEndings = [] {
    std::unordered_set<std::string> endings;
    for (const char* e :
         {"А",    "Я",    "О",     "Е",     "Ь",     "Ы",     "И",    "ТЬ",    "АТЬ",   "ЯТЬ",
          "ЕТЬ",  "ИТЬ",  "ОВАТЬ", "ЕВАТЬ", "АТЬСЯ", "ИТЬСЯ", "ИК",   "ОК",    "ЕК",    "ЧИК",
          "ОЧЕК", "ИШКА", "УШКА",  "ЮШКА",  "ЁНОК",  "ОНОК",  "ЕНОК", "ЕНЬКА", "ОНЬКА", "ОЧКА",
          "ЕЧКА", "УЛЯ",  "НЫЙ",   "НОЙ",   "НИЙ",   "ОВЫЙ",  "ЕВЫЙ", "ОВОЙ",  "ИНЫЙ",  "СКИЙ",
          "НИК",  "ЩИК",  "У",     "Ю",     "ОМ",    "ЕМ",    "ЁМ",   "ОЙ",    "ЕЙ",    "АМ",
          "ЯМ",   "АХ",   "ЯХ",    "АМИ",   "ЯМИ",   "ОВ",    "ЕВ"}) {
      endings.insert(Utf8ToCp1251(e));
    }
    return endings;
  }();
  return kEndings.count(std::string(rest)) != 0;
}

std::string Quoted(std::string_view cp1251) { return "«" + Cp1251ToUtf8(cp1251) + "»"; }

std::string Lower(std::string_view upper) {
  std::string text(upper);
  for (char& c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xC0 && b <= 0xDF) c = static_cast<char>(b + 0x20);
    if (b == 0xA8) c = static_cast<char>(0xB8);
  }
  return text;
}

bool IsLetter(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0xC0 || b == 0xA8 || b == 0xB8 || (b < 0x80 && std::isalpha(b));
}

bool HasLowerRussian(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0xE0 || b == 0xB8;
  });
}

// The words of a list, quoted, the first kWordsNamed of them, and how many
// more.
std::string Named(const std::vector<std::string>& words) {
  std::string text;
  for (size_t i = 0; i < words.size() && i < kWordsNamed; ++i) {
    if (i > 0) text += ", ";
    text += Quoted(Lower(words[i]));
  }
  if (words.size() > kWordsNamed)
    text += " and " + std::to_string(words.size() - kWordsNamed) + " more";
  return text;
}

// One line of the association file as the lookup sees it.
struct KeyLine {
  int line = 0;
  std::string_view text;
  std::string_view key;
  bool has_answers = false;
  bool never_answers = false;  // said so already: no more warnings about what it answers
};

class Checker {
 public:
  Checker(const LineList& words, const WordForms* dictionary)
      : words_(words), dictionary_(dictionary) {}

  std::vector<CheckWarning> Run(const std::vector<PoolToCheck>& pools) {
    ReadKeyLines();
    CheckLines();
    CheckShadows();
    if (dictionary_ != nullptr) CheckWordsCaught();
    std::stable_sort(warnings_.begin(), warnings_.end(),
                     [](const CheckWarning& a, const CheckWarning& b) { return a.line < b.line; });
    for (const auto& [name, lines] : pools) CheckPool(name, lines);
    return std::move(warnings_);
  }

 private:
  void Warn(const KeyLine& line, std::string reason, std::vector<std::string> words = {}) {
    warnings_.push_back(
        {kWordsName, line.line, std::string(line.key), std::move(reason), std::move(words)});
  }

  void ReadKeyLines() {
    for (int i = 1; i < words_.Count(); ++i) {
      const std::string_view text = words_.Entry(i);
      if (text.empty()) continue;
      KeyLine line{i, text, {}, false, false};
      const size_t separator = KeySeparatorOf(text);
      if (separator == npos) {
        line.key = text;
        line.never_answers = true;
        Warn(line, "has no key separator «^» after its first character: it is no association line");
        continue;
      }
      line.key = text.substr(0, separator);
      line.has_answers = separator + 1 < text.size();
      if (line.has_answers) first_answering_line_.emplace(line.key, i);
      lines_.push_back(line);
    }
  }

  // What a line says by itself.
  void CheckLines() {
    std::unordered_map<std::string_view, int> first_of_key;  // of the lines with answers
    std::unordered_set<std::string> keys;
    for (const KeyLine& line : lines_) keys.emplace(line.key);
    for (KeyLine& line : lines_) {
      const std::string_view key = line.key;
      if (!line.has_answers) {
        line.never_answers = true;
        Warn(line, "has no answer: it never answers; give it one after «^», ended by «;»");
      } else if (const auto [first, fresh] = first_of_key.emplace(key, line.line); !fresh) {
        line.never_answers = true;
        Warn(line, "the same key as line " + std::to_string(first->second) +
                       ", which answers first: put the answers of both on that line");
      }
      if (HasLowerRussian(key) && !line.never_answers) {
        line.never_answers = true;
        Warn(line,
             "holds lower-case Russian letters, which the upper-cased phrase never does: it "
             "never answers; write the key in capitals");
      }
      if (key.size() > kLongestTypedPhrase && !line.never_answers) {
        line.never_answers = true;
        Warn(line, "is longer than a phrase of 255 characters: it never answers");
      }
      if (key.find(';') != npos) {
        Warn(line,
             "holds «;», which a draw counts as the end of an answer: a draw may answer with a "
             "piece of the key");
      }
      if (key.front() == ' ') {
        Warn(line, "begins with a blank: it misses a phrase that begins with " +
                       Quoted(key.substr(1)) + ", and a phrase with two blanks before it");
      }
      if (key.back() == ' ') {
        Warn(line, "ends with a blank: it misses a phrase that ends with " +
                       Quoted(key.substr(0, key.size() - 1)));
      }
      if (key.find('\xA8') != npos || key.find('\xB8') != npos) {
        std::string typed(key);
        std::replace(typed.begin(), typed.end(), '\xA8', '\xC5');
        std::replace(typed.begin(), typed.end(), '\xB8', '\xE5');
        // A line with the key written with Е beside it answers what this one misses.
        if (keys.count(typed) == 0) {
          Warn(line, "is written with Ё, and people type Е: it misses " + Quoted(Lower(typed)) +
                         "; write Е, or add a line with " + Quoted(typed));
        }
      }
      CheckAnswers(line);
    }
  }

  void CheckAnswers(const KeyLine& line) {
    if (!line.has_answers) return;
    const std::string_view answers = line.text.substr(line.key.size() + 1);
    const std::string own = UpperCased(DisplayForm(line.key));
    bool empty_said = false, own_said = false;
    for (size_t start = 0; start < answers.size();) {
      size_t end = answers.find(';', start);
      if (end == npos) end = answers.size();
      const std::string_view answer = answers.substr(start, end - start);
      start = end + 1;
      if (answer.empty() && !empty_said) {
        empty_said = true;
        Warn(line,
             "has an empty answer (two «;» in a row, or «;» right after «^»): a draw "
             "of it answers with «;» and the next answer");
        continue;
      }
      const std::string upper = UpperCased(answer);
      if (!own_said && (upper == line.key || upper == own)) {
        own_said = true;
        Warn(line, "answers with its own key " + Quoted(answer) +
                       ": a phrase that holds it gets itself back");
      }
      if (answer.size() > kLongestTypedPhrase) {
        Warn(line, "has an answer of " + std::to_string(answer.size()) +
                       " characters, more than the 255 a phrase holds: " +
                       Quoted(answer.substr(0, 40)) + "…");
      }
    }
  }

  // Keys that an earlier key, or an insult word, is found in wherever they
  // are found.
  void CheckShadows() {
    std::unordered_map<std::string_view, int> first_answering;  // key -> index in lines_
    const LineList insults = InsultList();
    for (size_t j = 0; j < lines_.size(); ++j) {
      KeyLine& line = lines_[j];
      if (!line.has_answers) continue;
      first_answering.emplace(line.key, static_cast<int>(j));
      if (line.never_answers) continue;
      const std::string_view key = line.key;
      for (int i = 1; i < insults.Count(); ++i) {
        const std::string_view insult = insults.Entry(i);
        if (StepMatch(insult, key) && FoundWherever(insult, key)) {
          line.never_answers = true;
          Warn(line, "holds the insult word " + Quoted(insult) +
                         ", which is looked for first: the insult pool answers every phrase "
                         "that holds it");
          break;
        }
      }
      if (line.never_answers) continue;
      // An earlier key found in every phrase that holds this one is a piece
      // of it: every piece is looked up.
      int shadow = -1;
      for (size_t start = 0; start < key.size(); ++start) {
        for (size_t length = 1; start + length <= key.size(); ++length) {
          if (length == key.size()) continue;
          const auto it = first_answering.find(key.substr(start, length));
          if (it == first_answering.end() || it->second >= static_cast<int>(j)) continue;
          if (shadow >= 0 && it->second >= shadow) continue;
          const std::string_view earlier = lines_[static_cast<size_t>(it->second)].key;
          if (StepMatch(earlier, key) && FoundWherever(earlier, key)) shadow = it->second;
        }
      }
      if (shadow >= 0) {
        line.never_answers = true;
        const KeyLine& earlier = lines_[static_cast<size_t>(shadow)];
        Warn(line, "never answers: the key " + Quoted(earlier.key) + " of line " +
                       std::to_string(earlier.line) +
                       " is found in every phrase that holds it; move this line above it");
      }
    }
  }

  // Whether a line above line `line` of the file answers `phrase`. A key
  // the walk finds in a phrase is a piece of it, so the pieces of the phrase
  // are looked up among the keys with answers (each at its first line), and
  // each found is tried with the step matcher: the same answer as
  // FindAnsweringLine gives, without walking every line for every phrase.
  bool AnsweredAbove(std::string_view phrase, int line) const {
    for (size_t start = 0; start < phrase.size(); ++start) {
      for (size_t length = 1; start + length <= phrase.size(); ++length) {
        const std::string_view piece = phrase.substr(start, length);
        const auto it = first_answering_line_.find(piece);
        if (it != first_answering_line_.end() && it->second < line && StepMatch(piece, phrase)) {
          return true;
        }
      }
    }
    return false;
  }

  // One letter run of a key looked for in the dictionary's words.
  enum class Edge {
    kWhole,  // the key is one run: a word may hold it anywhere
    kStart,  // the key's first run: a word before may end with it
    kEnd,    // the key's last run: a word after may begin with it
  };
  struct Probe {
    size_t line;  // index in lines_
    std::string run;
    Edge edge;
  };

  void CheckWordsCaught() {
    std::vector<Probe> probes;
    for (size_t j = 0; j < lines_.size(); ++j) {
      const KeyLine& line = lines_[j];
      if (line.never_answers) continue;
      const std::string_view key = line.key;
      size_t first = 0, last = key.size();
      while (first < key.size() && IsLetter(key[first])) ++first;
      while (last > 0 && IsLetter(key[last - 1])) --last;
      if (first == key.size()) {
        probes.push_back({j, std::string(key), Edge::kWhole});
        continue;
      }
      if (first > 0) probes.push_back({j, std::string(key.substr(0, first)), Edge::kStart});
      if (last < key.size()) probes.push_back({j, std::string(key.substr(last)), Edge::kEnd});
    }
    std::map<std::string, std::vector<Hit>> hits;
    for (const Probe& probe : probes) hits[probe.run];
    FindRuns(&hits);
    for (const Probe& probe : probes) Judge(probe, hits[probe.run]);
  }

  struct Hit {
    uint32_t form;
    uint32_t at;
  };

  // A character as the run table files it: the 33 capitals, and 63 for any
  // other character, which no dictionary form holds.
  static size_t Code(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xC0 && b <= 0xDF) return b - 0xC0;
    return b == 0xA8 ? 32 : 63;
  }

  // Every place where a run stands in a word of the dictionary.
  void FindRuns(std::map<std::string, std::vector<Hit>>* hits) const {
    // The runs by their first three characters, or all of a shorter one:
    // a table for each length, so that each place of a form costs three
    // look-ups.
    using Runs = std::vector<std::pair<const std::string*, std::vector<Hit>*>>;
    std::vector<Runs> buckets(1);
    std::array<std::vector<uint32_t>, 3> tables = {std::vector<uint32_t>(64, 0),
                                                   std::vector<uint32_t>(64 * 64, 0),
                                                   std::vector<uint32_t>(64 * 64 * 64, 0)};
    for (auto& [run, list] : *hits) {
      size_t code = 0;
      const size_t length = std::min<size_t>(run.size(), 3);
      bool fits = true;
      for (size_t i = 0; i < length; ++i) {
        fits = fits && Code(run[i]) != 63;
        code = code * 64 + Code(run[i]);
      }
      if (!fits) continue;
      uint32_t& bucket = tables[length - 1][code];
      if (bucket == 0) {
        bucket = static_cast<uint32_t>(buckets.size());
        buckets.emplace_back();
      }
      buckets[bucket].emplace_back(&run, &list);
    }
    for (size_t f = 0; f < dictionary_->FormCount(); ++f) {
      const std::string_view form = dictionary_->Form(f);
      for (size_t at = 0; at < form.size(); ++at) {
        size_t code = 0;
        for (size_t length = 1; length <= 3 && at + length <= form.size(); ++length) {
          code = code * 64 + Code(form[at + length - 1]);
          const uint32_t bucket = tables[length - 1][code];
          if (bucket == 0) continue;
          for (const auto& [run, list] : buckets[bucket]) {
            if (run->size() <= kShortRun && !IsCommonShortWord(form)) continue;
            if (form.compare(at, run->size(), *run) != 0) continue;
            list->push_back({static_cast<uint32_t>(f), static_cast<uint32_t>(at)});
          }
        }
      }
    }
  }

  // The run's own word: the forms and the words of every entry that has
  // the run as a form, when the run is the word of one of them (КОТ); else,
  // when it is a stem (ГРУСТ) or another form of a word (МЕЧТ), or has
  // kLongRun letters or more, of every entry that has a form beginning with
  // it.
  struct OwnWord {
    std::unordered_set<std::string_view> forms;
    std::vector<std::string_view> words;  // of its entries
  };

  OwnWord OwnWordOf(const std::string& run, const std::vector<Hit>& hits) const {
    std::set<uint32_t> entries;
    bool is_word = false;  // the run is an entry's own word, not one of its other forms
    for (const Hit& hit : hits) {
      if (hit.at == 0 && dictionary_->Form(hit.form).size() == run.size()) {
        const uint32_t e = dictionary_->EntryOf(hit.form);
        entries.insert(e);
        is_word = is_word || dictionary_->FirstFormOf(e) == hit.form;
      }
    }
    // A run that is only another form of a word (МЕЧТ of МЕЧТА, ПЛАЧУ of
    // ПЛАКАТЬ) is meant as a stem.
    if (!is_word) {
      entries.clear();
      for (const Hit& hit : hits) {
        if (hit.at == 0) entries.insert(dictionary_->EntryOf(hit.form));
      }
    }
    // A short word means the words made from it with a deriving ending too
    // (УЖИН: «ужинать»; МАМ: «мама»).
    if (is_word) {
      for (const Hit& hit : hits) {
        const uint32_t e = dictionary_->EntryOf(hit.form);
        const std::string_view form = dictionary_->Form(hit.form);
        if (hit.at == 0 && dictionary_->FirstFormOf(e) == hit.form &&
            IsDerivingEnding(form.substr(run.size()))) {
          entries.insert(e);
        }
      }
    }
    // A run of kLongRun letters or more is meant as the stem of every word
    // that begins with it (ГОЛОД: «голодный»); a shorter word may begin a
    // word of other meaning (КОТ: «котлета», «который»).
    if (run.size() >= kLongRun) {
      for (const Hit& hit : hits) {
        if (hit.at == 0) entries.insert(dictionary_->EntryOf(hit.form));
      }
    }
    OwnWord own;
    for (const uint32_t e : entries) {
      own.words.push_back(dictionary_->Form(dictionary_->FirstFormOf(e)));
      for (size_t f = dictionary_->FirstFormOf(e); f < dictionary_->FirstFormOf(e + 1); ++f) {
        own.forms.insert(dictionary_->Form(f));
      }
    }
    return own;
  }

  // Whether the form `word` (of the entry whose word is `entry_word`) belongs
  // to the run's own word: one of its forms; the same with -СЯ or -СЬ
  // (ПРОЩАЙСЯ for ПРОЩАЙ) or with a prefix before it (ПОССОРИТЬСЯ for ССОР);
  // or a form of a word made from the same stem with another ending
  // (ПРИВЕТСТВУЮЩИЙ for ПРИВЕТСТВУЮ, of ПРИВЕТСТВОВАТЬ). A word that goes on
  // past the whole of the own word (КОТЛЕТА past КОТ) is another word, and
  // so are prefixes that turn the meaning round (НЕ, БЕЗ) and those of one
  // letter before a shorter run (С: СКОТ is no cat).
  static bool IsOwn(std::string_view word, std::string_view entry_word, const OwnWord& own,
                    bool long_run, int depth = 0) {
    if (own.forms.count(word) != 0) return true;
    static const std::string kReflexive[] = {Utf8ToCp1251("СЯ"), Utf8ToCp1251("СЬ")};
    for (const std::string& ending : kReflexive) {
      if (word.ends_with(ending) && own.forms.count(word.substr(0, word.size() - 2)) != 0) {
        return true;
      }
    }
    for (const std::string_view own_word : own.words) {
      if (entry_word == own_word) return true;  // another form of an own word
      size_t common = 0;
      while (common < own_word.size() && common < entry_word.size() &&
             own_word[common] == entry_word[common]) {
        ++common;
      }
      if (common < own_word.size() && common >= 4 && common + 4 >= own_word.size()) return true;
    }
    if (depth == 2) return false;
    static const std::vector<std::string> kPrefixes = [] {
      std::vector<std::string> prefixes;
      for (const char* p :
           {"ВЗ",  "ВО",  "ВОЗ", "ВОС", "ВС",  "ВЫ",   "ДО",    "ЗА",   "ИЗ",    "ИС",   "НА",
            "НАД", "ОБ",  "ОБО", "ОТ",  "ОТО", "ПЕРЕ", "ПО",    "ПОД",  "ПРЕ",   "ПРЕД", "ПРИ",
            "ПРО", "РАЗ", "РАС", "СО",  "НИЗ", "НИС",  "ЧЕРЕЗ", "ПОЛУ", "СВЕРХ", "ПРА"}) {
        prefixes.push_back(Utf8ToCp1251(p));
      }
      return prefixes;
    }();
    // The prefixes of one letter count before a long run only («отяжелеть»
    // for ТЯЖЕЛ), where no other word can hide behind them.
    static const std::vector<std::string> kOneLetter = {Utf8ToCp1251("В"), Utf8ToCp1251("О"),
                                                        Utf8ToCp1251("С"), Utf8ToCp1251("У")};
    for (const auto* list : {&kPrefixes, &kOneLetter}) {
      if (list == &kOneLetter && !long_run) break;
      for (const std::string& prefix : *list) {
        if (word.size() > prefix.size() && word.starts_with(prefix) &&
            IsOwn(word.substr(prefix.size()),
                  entry_word.substr(std::min(prefix.size(), entry_word.size())), own, long_run,
                  depth + 1)) {
          return true;
        }
      }
    }
    return false;
  }

  // Whether `part` is one of the common first parts of a compound word
  // («медсестра», «авиабилет», «полмиллиона»), after which any word, a short
  // one too, stands as itself.
  static bool IsKnownFirstPart(std::string_view part) {
    static const std::unordered_set<std::string> kParts = [] {
      std::unordered_set<std::string> parts;
      for (const char* p :
           {"ПОЛ",   "МЕД",   "ВЕТ",    "ГОС",    "КАП",   "АВИА",    "ЗАГРАН", "ПАРТ",  "СПЕЦ",
            "АУДИО", "ВИДЕО", "ФОТО",   "ТЕЛЕ",   "АВТО",  "МЕЖ",     "МУЛЬТИ", "ДВУ",   "ДВУХ",
            "ТРЁХ",  "ТРЕХ",  "ПЯТИ",   "ПОЛИТ",  "КВАЗИ", "НАТУР",   "ДЕТ",    "ТЕХ",   "ПСЕВДО",
            "ЛЖЕ",   "МЕТА",  "ТРАГИ",  "АГИТ",   "АРТ",   "КОНТР",   "ВОЕН",   "МИКРО", "ДИА",
            "СБЕР",  "ПЕД",   "УЛЬТРА", "ВНУТРИ", "ОКОЛО", "ПРОТИВО", "САМО",   "ГОР",   "ОБЛ",
            "РАЙ",   "ХУД",   "ЖЕН",    "ПОСТ",   "ПОСЛЕ", "АНТИ",    "ПСИХ",   "ПРОФ",  "ПОЛУ",
            "СВЕРХ", "СУПЕР", "ГИПЕР",  "МЕГА",   "ЭКС",   "ВИЦЕ",    "МИНИ",   "ОРГ",   "КУЛЬТ"}) {
        parts.insert(Utf8ToCp1251(p));
      }
      return parts;
    }();
    return kParts.count(std::string(part)) != 0;
  }

  // Whether `part` is the first part of a compound word, so that what
  // follows it is a word of its own («психбольница», «послеоперационный»,
  // «кровопотеря»): one of the common first parts, or three letters or more
  // ending in the linking О or Е. A part that turns the meaning round
  // («безболезненный», «нестрашно») is none.
  static bool IsCombiningPart(std::string_view part) {
    static const std::vector<std::string> kNegating = {Utf8ToCp1251("НЕ"), Utf8ToCp1251("БЕЗ"),
                                                       Utf8ToCp1251("БЕС")};
    for (const std::string& negating : kNegating) {
      if (part.starts_with(negating)) return false;
    }
    if (IsKnownFirstPart(part)) return true;
    const char last = part.empty() ? '\0' : part.back();
    return part.size() >= 3 && (last == '\xCE' || last == '\xC5');  // О, Е
  }

  // The word of `key` that begins after the blank at `at`.
  static std::string_view NextWord(std::string_view key, size_t at) {
    const std::string_view rest = key.substr(std::min(at + 1, key.size()));
    return rest.substr(0, rest.find(' '));
  }

  void Judge(const Probe& probe, const std::vector<Hit>& hits) {
    if (hits.empty()) return;
    KeyLine& line = lines_[probe.line];
    const std::string_view key = line.key;
    const std::string& run = probe.run;
    const OwnWord own = OwnWordOf(run, hits);
    std::set<std::string_view> missed_own_set, slipped_set;
    std::map<uint32_t, std::string_view> caught_of_entry;  // the form that names it
    std::vector<std::string> caught, missed_own, slipped;
    for (const Hit& hit : hits) {
      const std::string_view word = dictionary_->Form(hit.form);
      std::string phrase;
      switch (probe.edge) {
        case Edge::kWhole:
          phrase = word;
          break;
        case Edge::kStart:
          if (hit.at == 0 || hit.at + run.size() != word.size()) continue;
          if (run.size() > kShortRun) continue;
          // The word before takes the place of the key's first word, and
          // stands before its second; the slip below has it before both.
          if (!CanStandBefore(word, NextWord(key, run.size()))) continue;
          phrase = std::string(word) + std::string(key.substr(run.size()));
          break;
        case Edge::kEnd:
          if (hit.at != 0 || word.size() == run.size() || run.size() > kShortRun) continue;
          phrase = std::string(key.substr(0, key.size() - run.size())) + std::string(word);
          break;
      }
      const std::string_view entry_word =
          dictionary_->Form(dictionary_->FirstFormOf(dictionary_->EntryOf(hit.form)));
      const bool long_run = run.size() >= kLongRun;
      const bool is_own = IsOwn(word, entry_word, own, long_run) ||
                          (hit.at > 0 &&
                           (IsKnownFirstPart(word.substr(0, hit.at)) ||
                            (long_run && IsCombiningPart(word.substr(0, hit.at)))) &&
                           IsOwn(word.substr(hit.at), word.substr(hit.at), own, long_run, 1));
      const bool found = StepMatch(key, phrase);
      if (!is_own && found && !AnsweredAbove(phrase, line.line)) {
        // One word of an entry is enough to name it: the entry's own word
        // when it is caught, else its shortest form caught.
        const auto [it, fresh] = caught_of_entry.emplace(dictionary_->EntryOf(hit.form), word);
        if (!fresh && it->second != entry_word &&
            (word == entry_word || word.size() < it->second.size())) {
          it->second = word;
        }
      }
      // A form of the key's own word that the walk misses is a miss only
      // when no line above answers it in the key's place.
      if (is_own && !found && probe.edge == Edge::kWhole && !AnsweredAbove(phrase, line.line) &&
          missed_own_set.insert(word).second) {
        missed_own.emplace_back(word);
      }
      // A short first word of the key that ends the word before it starts a
      // match there which the key's own start then breaks.
      if (probe.edge == Edge::kStart && run.size() <= kShortRun && key[run.size()] == ' ' &&
          !is_own && CanStandBefore(word, run)) {
        const std::string before = std::string(word) + " " + std::string(key);
        if (!StepMatch(key, before) && !AnsweredAbove(before, line.line) &&
            slipped_set.insert(word).second) {
          slipped.push_back(before);
        }
      }
    }
    std::set<std::string_view> caught_words;
    for (const auto& [entry, word] : caught_of_entry) {
      if (caught_words.insert(word).second) caught.emplace_back(word);
    }
    auto shortest_first = [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    };
    std::sort(caught.begin(), caught.end(), shortest_first);
    std::sort(missed_own.begin(), missed_own.end(), shortest_first);
    std::sort(slipped.begin(), slipped.end(), shortest_first);
    if (!caught.empty()) {
      std::string where;
      switch (probe.edge) {
        case Edge::kWhole:
          where = "is found inside words of other meaning: ";
          break;
        case Edge::kStart:
          where = "begins with the end of words of other meaning before it: ";
          break;
        case Edge::kEnd:
          where = "ends with the start of words of other meaning after it: ";
          break;
      }
      Warn(line,
           where + Named(caught) + "; lengthen the key, or answer those words with a line above it",
           caught);
    }
    if (!slipped.empty()) {
      Warn(line,
           "is missed after a word that ends with " + Quoted(run) + ": " + Named(slipped) +
               ", since the walk begins the key there and does not begin it again; answer "
               "those with a line above it",
           slipped);
    }
    if (!missed_own.empty()) {
      Warn(line,
           "is missed inside forms of its own word: " + Named(missed_own) +
               ", since the letters before it begin the key and the walk does not begin "
               "it again; shorten the key",
           missed_own);
    }
  }

  void CheckPool(const std::string& name, const LineList& lines) {
    std::unordered_map<std::string_view, int> first_of_line;
    for (int i = 0; i < lines.Count(); ++i) {
      const std::string_view text = lines.Entry(i);
      const auto [first, fresh] = first_of_line.emplace(text, i);
      if (!fresh && !text.empty()) {
        warnings_.push_back({name,
                             i,
                             std::string(text),
                             "is the same line as line " + std::to_string(first->second) +
                                 ": it is drawn twice as often as the others",
                             {}});
      }
      if (text.size() > kLongestTypedPhrase) {
        warnings_.push_back(
            {name,
             i,
             std::string(text.substr(0, 40)) + "…",
             "has " + std::to_string(text.size()) + " characters, more than the 255 a phrase holds",
             {}});
      }
    }
  }

  const LineList& words_;
  const WordForms* dictionary_;
  std::vector<KeyLine> lines_;
  // Each key of a line with answers, and the first such line's number.
  std::unordered_map<std::string_view, int> first_answering_line_;
  std::vector<CheckWarning> warnings_;
};

}  // namespace

std::vector<CheckWarning> CheckKnowledge(const LineList& words,
                                         const std::vector<PoolToCheck>& pools,
                                         const WordForms* dictionary) {
  return Checker(words, dictionary).Run(pools);
}

}  // namespace sobesednik
