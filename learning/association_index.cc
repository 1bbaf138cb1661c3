// AssociationIndex: the association file and its key index.
#include "learning/association_index.h"

#include "engine/learning_rules.h"

namespace sobesednik {

void AssociationIndex::Reset(LineList lines) {
  lines_.Assign(lines);
  next_.clear();
  previous_.clear();
  head_ = tail_ = kNil;
  for (size_t id = 0; id < lines_.lines.size(); ++id) LinkAtEnd(static_cast<uint32_t>(id));
  keys_.clear();
  key_index_.Clear();
  key_index_.Reserve(lines_.lines.size());
  for (size_t id = 1; id < lines_.lines.size(); ++id) Index(static_cast<uint32_t>(id));
}

std::string_view AssociationIndex::KeyText(uint32_t k) const {
  std::string_view key;
  KeyOf(lines_.lines[keys_[k].first()], &key);
  return key;
}

uint32_t AssociationIndex::Index(uint32_t id) {
  std::string_view key;
  if (!KeyOf(lines_.lines[id], &key)) return TextIndex::kNone;
  const uint32_t hash = TextHash(key);
  const uint32_t k = FindKey(key, hash);
  if (k == TextIndex::kNone) {
    key_index_.Insert(hash, static_cast<uint32_t>(keys_.size()));
    keys_.push_back(KeyLines{.only = id, .start = 0, .ids = {}});
    return static_cast<uint32_t>(keys_.size() - 1);
  }
  IndexUnder(id, k);
  return k;
}

void AssociationIndex::IndexUnder(uint32_t id, uint32_t k) {
  KeyLines& entry = keys_[k];
  if (entry.ids.empty()) entry.ids.push_back(entry.only);
  // The new line goes last in file order: just before `start`.
  entry.ids.insert(entry.ids.begin() + entry.start, id);
  ++entry.start;
}

void AssociationIndex::LinkAtEnd(uint32_t id) {
  if (id == next_.size()) {
    next_.push_back(kNil);
    previous_.push_back(kNil);
  } else if (id == tail_) {
    return;
  } else {
    // Out of its place: its neighbours close up.
    const uint32_t before = previous_[id], after = next_[id];
    (before == kNil ? head_ : next_[before]) = after;
    (after == kNil ? tail_ : previous_[after]) = before;
  }
  previous_[id] = tail_;
  next_[id] = kNil;
  (tail_ == kNil ? head_ : next_[tail_]) = id;
  tail_ = id;
}

uint32_t AssociationIndex::AppendLine(std::string_view line, uint32_t key) {
  ArenaLines::List& lines = lines_.lines;
  lines.push_back(lines_.Make(line));
  const auto id = static_cast<uint32_t>(lines.size() - 1);
  LinkAtEnd(id);
  // The first line of an empty file is its header line.
  if (id == 0) return TextIndex::kNone;
  if (key == TextIndex::kNone) return Index(id);
  IndexUnder(id, key);
  return key;
}

void AssociationIndex::AppendAnswer(uint32_t k, std::string_view display) {
  KeyLines& entry = keys_[k];
  const uint32_t id = entry.first();
  sobesednik::AppendAnswer(&lines_.lines[id], display);
  LinkAtEnd(id);
  // The line is now the key's last in file order, and the next its first.
  if (!entry.ids.empty()) entry.start = static_cast<uint32_t>((entry.start + 1) % entry.ids.size());
}

std::vector<uint32_t> AssociationIndex::Order() const {
  std::vector<uint32_t> order;
  order.reserve(lines_.lines.size());
  for (uint32_t id = head_; id != kNil; id = next_[id]) order.push_back(id);
  return order;
}

}  // namespace sobesednik
