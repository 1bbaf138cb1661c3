// `sobesednik teach KEY ANSWER...`: an association written by hand, as its
// writer means it. A line with exactly that key gains the answers where it
// stands; a new key goes first, where it answers before every other line.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_data_folder.h"
#include "commands/command_list.h"
#include "engine/association.h"
#include "engine/learning_rules.h"
#include "engine/phrase.h"
#include "engine/step_matcher.h"
#include "engine/texts.h"
#include "engine/typed_phrase.h"
#include "knowledge/knowledge_folder.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

// How many hidden lines teach names before it says how many more.
constexpr size_t kLinesNamed = 5;

std::string Quoted(std::string_view cp1251) { return "«" + Cp1251ToUtf8(cp1251) + "»"; }

size_t LetterCount(std::string_view text) {
  size_t letters = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xC0 || b == 0xA8 || b == 0xB8 || (b < 0x80 && std::isalpha(b))) ++letters;
  }
  return letters;
}

// `utf8` in CP1251, or an empty string and *problem set when CP1251 cannot
// hold it whole or the typed-phrase rule would change it (a line break or
// another control character).
std::string Cp1251Text(const std::string& utf8, const char* what, std::string* problem) {
  const std::string text = Utf8ToCp1251(utf8);
  if (Cp1251ToUtf8(text) != utf8) {
    *problem = std::string(what) + " holds a character CP1251 cannot hold";
    return {};
  }
  if (!IsPlainTypedText(text)) {
    *problem = std::string(what) + " holds a line break or another control character";
    return {};
  }
  return text;
}

// What is wrong with the key (upper-cased), or "".
std::string KeyProblem(std::string_view key) {
  if (key.empty()) return "the KEY is empty";
  if (key.find('^') != std::string_view::npos) {
    return "the KEY holds \"^\", which ends a key: the line would have another key";
  }
  if (key.find(';') != std::string_view::npos) {
    return "the KEY holds \";\", which ends an answer: a draw would answer with a piece of it";
  }
  if (LetterCount(key) < 3) {
    return "the KEY has fewer than three letters: it would answer nearly every phrase";
  }
  if (key.size() > kLongestTypedPhrase) return "the KEY is longer than a phrase of 255 characters";
  return {};
}

// What is wrong with an answer, or "".
std::string AnswerProblem(std::string_view answer) {
  if (answer.empty()) return "an ANSWER is empty";
  if (answer.find(';') != std::string_view::npos) {
    return "an ANSWER holds \";\", which ends an answer: it would be two";
  }
  if (answer.find('^') != std::string_view::npos) {
    return "an ANSWER holds \"^\", which marks the end of a key";
  }
  if (answer.size() > kLongestTypedPhrase) {
    return "an ANSWER has " + std::to_string(answer.size()) +
           " characters, more than the 255 a reply is shown with";
  }
  return {};
}

}  // namespace

int RunTeach(const CommandArguments& args, CommandIo& io) {
  if (args.operands.size() < 2) return UsageError(io, "teach", "give a KEY and an ANSWER");
  std::string problem;
  std::string key = Cp1251Text(args.operands[0], "the KEY", &problem);
  UpperCase(key);
  if (problem.empty()) problem = KeyProblem(key);
  std::vector<std::string> answers;
  for (size_t i = 1; i < args.operands.size() && problem.empty(); ++i) {
    answers.push_back(Cp1251Text(args.operands[i], "an ANSWER", &problem));
    if (problem.empty()) problem = AnswerProblem(answers.back());
  }
  if (!problem.empty()) return UsageError(io, "teach", problem);

  std::string root;
  if (Status s = CommandDataFolder(io, args.Value("--data"), &root); !s.ok()) {
    return Failure(io, s);
  }
  KnowledgeFolder folder(io.fs, root, io.knowledge_limits);
  static_cast<void>(folder.RemoveLeftoverTemporaries());
  std::unique_ptr<KnowledgeFolder::Lock> lock;
  if (Status s = folder.LockFor(texts::kWordsFile, &lock); !s.ok()) return Failure(io, s);
  LineList words;
  if (Status s = folder.Load(texts::kWordsFile, &words); !s.ok()) return Failure(io, s);

  int found = -1;
  for (int i = 1; i < words.Count() && found < 0; ++i) {
    std::string_view line_key;
    if (KeyOf(words.Entry(i), &line_key) && line_key == key) found = i;
  }
  std::string report;
  if (found >= 0) {
    std::string line(words.Entry(found));
    // A last answer left without its ";" gets it, so the new ones stay apart.
    if (line.back() != ';' && line.back() != '^') line += ';';
    const std::string had = line.substr(KeySeparatorOf(line));
    int added = 0;
    for (const std::string& answer : answers) {
      if (had.find("^" + answer + ";") != std::string::npos ||
          had.find(";" + answer + ";") != std::string::npos) {
        report += "teach: " + Quoted(answer) + " is an answer of line " + std::to_string(found) +
                  " already\n";
        continue;
      }
      AppendAnswer(&line, answer);
      ++added;
    }
    if (added == 0) {
      io.out(report + "teach: nothing changed\n");
      return kExitOk;
    }
    LineList changed;
    for (int i = 0; i < words.Count(); ++i) changed.Append(i == found ? line : words.Entry(i));
    if (Status s = folder.Save(texts::kWordsFile, changed); !s.ok()) return Failure(io, s);
    io.out(report + "teach: Words.Dat line " + std::to_string(found) + " " + Quoted(key) +
           " gains " + std::to_string(added) + (added == 1 ? " answer\n" : " answers\n"));
    return kExitOk;
  }

  std::string line = key + "^";
  for (const std::string& answer : answers) AppendAnswer(&line, answer);
  LineList changed;
  // Line 0 takes no part in the lookup: the new line goes right after it.
  changed.Append(words.Count() > 0 ? words.Entry(0) : std::string_view());
  changed.Append(line);
  std::vector<std::string> hidden;
  for (int i = 1; i < words.Count(); ++i) {
    const std::string_view entry = words.Entry(i);
    changed.Append(entry);
    std::string_view later;
    if (KeyOf(entry, &later) && StepMatch(key, later) && FoundWherever(key, later)) {
      hidden.push_back("line " + std::to_string(i + 1) + " " + Quoted(later));
    }
  }
  if (Status s = folder.Save(texts::kWordsFile, changed); !s.ok()) return Failure(io, s);
  report = "teach: Words.Dat line 1 " + Quoted(key) + " with " + std::to_string(answers.size()) +
           (answers.size() == 1 ? " answer" : " answers") +
           ", first: it answers every phrase that holds it\n";
  if (!hidden.empty()) {
    report +=
        "teach: every phrase that holds the key of these lines holds it, so they answer no more:";
    for (size_t i = 0; i < hidden.size() && i < kLinesNamed; ++i) report += " " + hidden[i];
    if (hidden.size() > kLinesNamed) {
      report += " and " + std::to_string(hidden.size() - kLinesNamed) + " more";
    }
    report += "\n";
  }
  io.out(report + "teach: sobesednik check tells every line it hides\n");
  return kExitOk;
}

}  // namespace sobesednik
