// AssociationIndex: the association file and its key index.
#include "commands/association_index.h"

#include "engine/learning_rules.h"

namespace sobesednik {

// Ids start at 1, so the header line never enters a key. Indexing in file order keeps each key's
// ids in file order.
void AssociationIndex::Reset(LineList lines) {
  lines_.Assign(lines);
  moved_.assign(lines_.lines.size(), false);
  moved_count_ = 0;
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

// Returns the key's number in `keys_`: a new one when the hash index has no such key, or kNone
// when KeyOf finds no key in the line.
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

uint32_t AssociationIndex::AppendLine(std::string_view line, uint32_t key) {
  std::vector<ArenaLines::Line>& lines = lines_.lines;
  lines.push_back(lines_.Make(line));
  moved_.push_back(false);
  // The first line of an empty file is its header line.
  if (lines.size() - moved_count_ <= 1) return TextIndex::kNone;
  const auto id = static_cast<uint32_t>(lines.size() - 1);
  if (key == TextIndex::kNone) return Index(id);
  IndexUnder(id, key);
  return key;
}

void AssociationIndex::AppendAnswer(uint32_t k, std::string_view display) {
  KeyLines& entry = keys_[k];
  std::vector<ArenaLines::Line>& lines = lines_.lines;
  uint32_t& first = entry.first();
  const uint32_t old_id = first;
  ArenaLines::Line line = std::move(lines[old_id]);
  lines[old_id].clear();
  moved_[old_id] = true;
  ++moved_count_;
  sobesednik::AppendAnswer(&line, display);
  lines.push_back(std::move(line));
  moved_.push_back(false);
  first = static_cast<uint32_t>(lines.size() - 1);
  // Moving `start` on by one makes the replaced id, whose line is now last in the file, the last
  // one read.
  if (!entry.ids.empty()) entry.start = static_cast<uint32_t>((entry.start + 1) % entry.ids.size());
}

// Each kept line slides down to the next free place, and `new_id` records where it went. No key
// entry holds a moved id, since AppendAnswer replaced each one, so every entry is renumbered
// through `new_id`.
void AssociationIndex::Compact() {
  if (moved_count_ == 0) return;
  std::vector<ArenaLines::Line>& lines = lines_.lines;
  std::vector<uint32_t> new_id(lines.size());
  size_t kept = 0;
  for (size_t id = 0; id < lines.size(); ++id) {
    if (moved_[id]) continue;
    new_id[id] = static_cast<uint32_t>(kept);
    if (kept != id) lines[kept] = std::move(lines[id]);
    ++kept;
  }
  lines.resize(kept);
  moved_.assign(kept, false);
  moved_count_ = 0;
  for (KeyLines& entry : keys_) {
    entry.only = new_id[entry.only];
    for (uint32_t& id : entry.ids) id = new_id[id];
  }
}

const std::vector<ArenaLines::Line>& AssociationIndex::lines() {
  // Compacting first means callers never see the empty places left by moved lines.
  Compact();
  return lines_.lines;
}

}  // namespace sobesednik
