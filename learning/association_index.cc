// AssociationIndex: the association file as runs of equal lines, and its key
// index.
#include "learning/association_index.h"

#include <algorithm>

#include "engine/learning_rules.h"

namespace sobesednik {

void AssociationIndex::Reset(LineList lines) {
  lines_.Clear();
  count_.clear();
  free_.clear();
  next_.clear();
  previous_.clear();
  head_ = tail_ = kNil;
  line_count_ = 0;
  keys_.clear();
  many_.clear();
  key_index_.Clear();
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string_view line = lines.Entry(i);
    ++line_count_;
    if (i >= 2 && Text(tail_) == line) {
      ++count_[tail_];
      continue;
    }
    const uint32_t id = NewRun(line);
    PushBack(id);
    if (i >= 1) Index(id);
  }
}

std::string_view AssociationIndex::KeyText(uint32_t k) const {
  std::string_view key;
  KeyOf(Text(FirstRun(k)), &key);
  return key;
}

uint32_t AssociationIndex::NewRun(std::string_view text) {
  if (!free_.empty()) {
    const uint32_t id = free_.back();
    free_.pop_back();
    lines_.lines[id].assign(text);
    count_[id] = 1;
    return id;
  }
  lines_.lines.push_back(lines_.Make(text));
  count_.push_back(1);
  next_.push_back(kNil);
  previous_.push_back(kNil);
  return static_cast<uint32_t>(lines_.lines.size() - 1);
}

uint32_t AssociationIndex::Index(uint32_t id) {
  std::string_view key;
  if (!KeyOf(Text(id), &key)) return TextIndex::kNone;
  const uint32_t hash = TextHash(key);
  const uint32_t k = FindKey(key, hash);
  if (k == TextIndex::kNone) {
    key_index_.Insert(hash, static_cast<uint32_t>(keys_.size()));
    keys_.push_back(id);
    return static_cast<uint32_t>(keys_.size() - 1);
  }
  IndexUnder(id, k);
  return k;
}

void AssociationIndex::IndexUnder(uint32_t id, uint32_t k) {
  if ((keys_[k] & kMany) == 0) {
    many_.push_back(KeyRuns{.start = 0, .ids = {keys_[k], id}});
    keys_[k] = kMany | static_cast<uint32_t>(many_.size() - 1);
    return;
  }
  KeyRuns& runs = many_[keys_[k] & ~kMany];
  // The new run goes last in file order: just before `start`.
  runs.ids.insert(runs.ids.begin() + runs.start, id);
  ++runs.start;
}

void AssociationIndex::PushBack(uint32_t id) {
  previous_[id] = tail_;
  next_[id] = kNil;
  (tail_ == kNil ? head_ : next_[tail_]) = id;
  tail_ = id;
}

void AssociationIndex::Unlink(uint32_t id) {
  const uint32_t before = previous_[id], after = next_[id];
  (before == kNil ? head_ : next_[before]) = after;
  (after == kNil ? tail_ : previous_[after]) = before;
}

void AssociationIndex::JoinIfEqual(uint32_t first, uint32_t second) {
  // The header line, run 0 at the head, joins nothing.
  if (first == kNil || second == kNil || first == 0 || Text(first) != Text(second)) return;
  count_[first] += count_[second];
  Unlink(second);
  // Both are runs of one key, the second right after the first: it leaves
  // that key's runs, where it is never the first.
  std::string_view key;
  if (KeyOf(Text(second), &key)) {
    KeyRuns& runs = many_[keys_[FindKey(key, TextHash(key))] & ~kMany];
    const auto at = std::find(runs.ids.begin(), runs.ids.end(), second);
    const auto place = static_cast<uint32_t>(at - runs.ids.begin());
    runs.ids.erase(at);
    if (place < runs.start) --runs.start;
    if (runs.start == runs.ids.size()) runs.start = 0;
  }
  count_[second] = 0;
  free_.push_back(second);
}

uint32_t AssociationIndex::AppendLine(std::string_view line, uint32_t key) {
  ++line_count_;
  // A line equal to the last one lengthens its run (the header line, run 0,
  // has none).
  if (tail_ != kNil && tail_ != 0 && Text(tail_) == line) {
    ++count_[tail_];
    if (key != TextIndex::kNone) return key;
    std::string_view text;
    return KeyOf(line, &text) ? FindKey(text, TextHash(text)) : TextIndex::kNone;
  }
  const uint32_t id = NewRun(line);
  PushBack(id);
  // The first line of an empty file is its header line.
  if (id == 0) return TextIndex::kNone;
  if (key == TextIndex::kNone) return Index(id);
  IndexUnder(id, key);
  return key;
}

void AssociationIndex::AppendAnswer(uint32_t k, std::string_view display) {
  const uint32_t id = FirstRun(k);
  if (count_[id] > 1) {
    // The run's first line gains the answer and leaves it for the end; the
    // rest stay where they are, the key's first still.
    --count_[id];
    const uint32_t moved = NewRun(Text(id));
    sobesednik::AppendAnswer(&lines_.lines[moved], display);
    PushBack(moved);
    IndexUnder(moved, k);
    return;
  }
  sobesednik::AppendAnswer(&lines_.lines[id], display);
  if (id != tail_) {
    const uint32_t before = previous_[id], after = next_[id];
    Unlink(id);
    PushBack(id);
    // The runs either side of it may now be one.
    JoinIfEqual(before, after);
  }
  // The line is now the key's last in file order, and the next its first.
  if ((keys_[k] & kMany) != 0) {
    KeyRuns& runs = many_[keys_[k] & ~kMany];
    runs.start = static_cast<uint32_t>((runs.start + 1) % runs.ids.size());
  }
}

}  // namespace sobesednik
