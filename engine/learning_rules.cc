// The learning decisions of a reply turn.
#include "engine/learning_rules.h"

#include "engine/association.h"
#include "engine/phrase.h"
#include "engine/texts.h"

namespace sobesednik {

const char* PoolDrawnFor(std::string_view display) {
  // Only the last character decides, so "Why?" draws from the question pool. An empty phrase draws
  // from the statement pool.
  return !display.empty() && display.back() == '?' ? texts::kQuestionPool : texts::kStatementPool;
}

std::string NewKeyLine(std::string_view display) {
  std::string line;
  NewKeyLine(display, &line);
  return line;
}

void NewKeyLine(std::string_view display, std::string* line) {
  // One extra byte is reserved for the '^'. UpperCased then assigns over whatever *line held.
  line->reserve(display.size() + 1);
  UpperCased(display, line);
  *line += '^';
}

namespace {

// One body serves both the std::string and std::pmr::string overloads.
template <typename Line>
void AppendAnswerTo(Line* line, std::string_view display) {
  *line += display;
  *line += ';';
}

}  // namespace

void AppendAnswer(std::string* line, std::string_view display) { AppendAnswerTo(line, display); }

void AppendAnswer(std::pmr::string* line, std::string_view display) {
  AppendAnswerTo(line, display);
}

bool KeyOf(std::string_view line, std::string_view* key) {
  // The key is everything before the index KeySeparatorOf returns. With npos, *key is left
  // untouched.
  const size_t separator = KeySeparatorOf(line);
  if (separator == std::string_view::npos) return false;
  *key = line.substr(0, separator);
  return true;
}

}  // namespace sobesednik
