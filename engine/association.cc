// Association lookup and learning, walking the file line by line.
#include "engine/association.h"

#include <algorithm>

#include "engine/learning_rules.h"
#include "engine/phrase.h"
#include "engine/step_matcher.h"
#include "engine/texts.h"

namespace sobesednik {
namespace {

constexpr auto npos = std::string_view::npos;

// The index of the first line from line 1 on whose key equals `key`, or -1.
int FindKeyLine(const LineList& lines, std::string_view key) {
  const bool key_has_no_caret = key.find('^', 1) == npos;
  for (int line_index = 1; line_index < lines.Count(); ++line_index) {
    const std::string_view line = lines.Entry(line_index);
    // A line whose key equals `key` has its separator right after it; most
    // lines are told apart by that one byte, without looking for their "^".
    if (line.size() <= key.size() || line[key.size()] != '^') continue;
    if (key_has_no_caret && !key.empty() && line.compare(0, key.size(), key) == 0) {
      return line_index;
    }
    const size_t key_length = KeySeparatorOf(line);
    if (key_length == npos) continue;
    if (line.substr(0, key_length) == key) return line_index;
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
                         TurnMemory& memory, bool* answered) {
  *answered = false;
  if (Status s = folder.Load(texts::kWordsFile, &scratch); !s.ok()) return s;

  for (int line_index = 1; line_index < scratch.Count(); ++line_index) {
    const std::string_view line = scratch.Entry(line_index);
    const size_t key_length = KeySeparatorOf(line);
    if (key_length == npos || key_length + 1 == line.size()) continue;  // no key, or no answers yet
    if (!StepMatch(line.substr(0, key_length), memory.phrase_upper)) continue;

    // Every ";" of the line counts, those of the key included.
    const auto count = static_cast<int32_t>(std::count(line.begin(), line.end(), ';'));
    const int32_t answer_number = random.Next(count) + 1;  // 1-based number of the answer drawn
    size_t start = key_length + 1;
    int32_t seen = 0;
    for (size_t i = 0; seen < answer_number - 1 && i < line.size(); ++i) {
      if (line[i] == ';' && ++seen == answer_number - 1) start = i + 1;
    }
    memory.current_reply = CopyAnswer(line, start);
    *answered = true;
    return Status::Ok();
  }
  return Status::Ok();
}

Status LearnAssociation(KnowledgeFolder& folder, LineList& scratch, std::string_view display,
                        TurnMemory& memory) {
  std::unique_ptr<KnowledgeFolder::Lock> lock;
  if (Status s = folder.LockFor(texts::kWordsFile, &lock); !s.ok()) return s;
  if (Status s = folder.Load(texts::kWordsFile, &scratch); !s.ok()) return s;

  // The key test compares with the upper phrase as typed, without the end
  // punctuation that the key written below carries.
  if (FindKeyLine(scratch, memory.phrase_upper) >= 0) return Status::Ok();

  // The lines change from here on: the folder's cached copy is dropped, so
  // that they are changed where they are instead of copied.
  folder.DropFromCache(texts::kWordsFile);
  scratch.Append(NewKeyLine(display));

  // The answer goes to the first line whose key is the previous reply, the
  // key line just added among them; that line moves to the end. The new key
  // and the answer reach the file in one save, under the lock taken above,
  // so no other copy ever sees the one without the other.
  if (!memory.last_reply_upper.empty()) {
    const int answered = FindKeyLine(scratch, memory.last_reply_upper);
    if (answered >= 0) {
      std::string line(scratch.Entry(answered));
      scratch.Remove(answered);
      AppendAnswer(&line, display);
      scratch.Append(line);
    }
  }
  return folder.Save(texts::kWordsFile, scratch);
}

}  // namespace sobesednik
