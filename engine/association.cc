// Association lookup and learning, walking the file line by line.
#include "engine/association.h"

#include <algorithm>

#include "engine/phrase.h"
#include "engine/step_matcher.h"
#include "engine/texts.h"

namespace sobesednik {
namespace {

constexpr auto npos = std::string_view::npos;

// The index of the first line from line 1 on whose key equals `key`, or -1.
int FindKeyLine(const LineList& lines, std::string_view key, ModuleState& state) {
  const bool key_has_no_caret = key.find('^', 1) == npos;
  for (state.LineIndex = 1; state.LineIndex < lines.Count(); ++state.LineIndex) {
    const std::string& line = lines.Entry(state.LineIndex);
    // A line whose key equals `key` has its separator right after it; most
    // lines are told apart by that one byte, without looking for their "^".
    if (line.size() <= key.size() || line[key.size()] != '^') continue;
    if (key_has_no_caret && line.compare(0, key.size(), key) == 0 && !key.empty()) {
      state.KeyLength = static_cast<int32_t>(key.size());
      return state.LineIndex;
    }
    const size_t separator = KeySeparatorOf(line);
    if (separator == npos) continue;
    state.KeyLength = static_cast<int32_t>(separator);
    if (std::string_view(line).substr(0, separator) == key) return state.LineIndex;
  }
  return -1;
}

// The answer that starts at `start`: the character there whatever it is, then
// every following one up to the next ";" or the end of the line.
std::string CopyAnswer(std::string_view line, size_t start) {
  if (start >= line.size()) return {};
  const size_t end = line.find(';', start + 1);
  return std::string(line.substr(start, (end == npos ? line.size() : end) - start));
}

}  // namespace

size_t KeySeparatorOf(std::string_view line) { return line.size() < 2 ? npos : line.find('^', 1); }

Status LookupAssociation(const KnowledgeFolder& folder, LineList& scratch, Random& random,
                         ModuleState& state, bool* answered) {
  *answered = false;
  if (Status s = folder.Load(texts::kWordsFile, &scratch); !s.ok()) return s;

  for (state.LineIndex = 1; state.LineIndex < scratch.Count(); ++state.LineIndex) {
    const std::string_view line = scratch.Entry(state.LineIndex);
    const size_t separator = KeySeparatorOf(line);
    if (separator == npos || separator + 1 == line.size()) continue;  // no key, or no answers yet
    state.KeyLength = static_cast<int32_t>(separator);
    if (!StepMatch(line.substr(0, separator), state.PhraseUpper)) continue;

    // Every ";" of the line counts, those of the key included.
    const auto count = static_cast<int32_t>(std::count(line.begin(), line.end(), ';'));
    state.AnswerNo = random.Next(count) + 1;
    size_t start = separator + 1;
    int32_t seen = 0;
    for (size_t i = 0; seen < state.AnswerNo - 1 && i < line.size(); ++i) {
      if (line[i] == ';' && ++seen == state.AnswerNo - 1) start = i + 1;
    }
    state.CurrentReply = CopyAnswer(line, start);
    *answered = true;
    return Status::Ok();
  }
  return Status::Ok();
}

Status LearnAssociation(const KnowledgeFolder& folder, LineList& scratch, std::string_view display,
                        ModuleState& state) {
  std::unique_ptr<KnowledgeFolder::Lock> lock;
  if (Status s = folder.LockFor(texts::kWordsFile, &lock); !s.ok()) return s;
  if (Status s = folder.Load(texts::kWordsFile, &scratch); !s.ok()) return s;

  // The key test compares with the upper phrase as typed, without the end
  // punctuation that the key written below carries.
  if (FindKeyLine(scratch, state.PhraseUpper, state) >= 0) return Status::Ok();

  // The lines change from here on: the folder's copy is let go, so that they
  // are changed where they are instead of copied.
  folder.LetGo(texts::kWordsFile);
  scratch.Append(UpperCased(display) + "^");

  // The answer goes to the first line whose key is the previous reply, the
  // key line just added among them; that line moves to the end. The new key
  // and the answer reach the file in one save, under the lock taken above,
  // so no other copy ever sees the one without the other.
  if (!state.LastReplyUpper.empty()) {
    const int answered = FindKeyLine(scratch, state.LastReplyUpper, state);
    if (answered >= 0) {
      std::string line = std::move(scratch.mutable_lines()[static_cast<size_t>(answered)]);
      scratch.Remove(answered);
      line += display;
      line += ';';
      scratch.mutable_lines().push_back(std::move(line));
    }
  }
  return folder.Save(texts::kWordsFile, scratch);
}

}  // namespace sobesednik
