// AssociationIndex: the association file and its key map.
#include "commands/association_index.h"

#include "engine/learning_rules.h"

namespace sobesednik {

void AssociationIndex::Reset(LineList lines) {
  lines_ = std::move(lines);
  moved_.assign(lines_.lines().size(), false);
  moved_count_ = 0;
  keys_.clear();
  for (size_t id = 1; id < lines_.lines().size(); ++id) Index(static_cast<uint32_t>(id));
}

void AssociationIndex::Index(uint32_t id) {
  std::string_view key;
  if (!KeyOf(lines_.lines()[id], &key)) return;
  auto it = keys_.find(key);
  if (it == keys_.end()) {
    keys_.emplace(std::string(key), KeyLines{.only = id, .start = 0, .ids = {}});
    return;
  }
  KeyLines& entry = it->second;
  if (entry.ids.empty()) entry.ids.push_back(entry.only);
  // The new line goes last in file order: just before `start`.
  entry.ids.insert(entry.ids.begin() + entry.start, id);
  ++entry.start;
}

void AssociationIndex::AppendLine(std::string line) {
  std::vector<std::string>& lines = lines_.mutable_lines();
  lines.push_back(std::move(line));
  moved_.push_back(false);
  // The first line of an empty file is its header line.
  if (lines.size() - moved_count_ > 1) Index(static_cast<uint32_t>(lines.size() - 1));
}

bool AssociationIndex::AppendAnswer(std::string_view key, std::string_view display) {
  auto it = keys_.find(key);
  if (it == keys_.end()) return false;
  KeyLines& entry = it->second;
  std::vector<std::string>& lines = lines_.mutable_lines();
  uint32_t& first = entry.ids.empty() ? entry.only : entry.ids[entry.start];
  const uint32_t old_id = first;
  std::string line = std::move(lines[old_id]);
  lines[old_id].clear();
  moved_[old_id] = true;
  ++moved_count_;
  sobesednik::AppendAnswer(&line, display);
  lines.push_back(std::move(line));
  moved_.push_back(false);
  first = static_cast<uint32_t>(lines.size() - 1);
  if (!entry.ids.empty()) entry.start = static_cast<uint32_t>((entry.start + 1) % entry.ids.size());
  return true;
}

void AssociationIndex::Compact() {
  if (moved_count_ == 0) return;
  std::vector<std::string>& lines = lines_.mutable_lines();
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
  for (auto& [key, entry] : keys_) {
    entry.only = new_id[entry.only];
    for (uint32_t& id : entry.ids) id = new_id[id];
  }
}

const LineList& AssociationIndex::lines() {
  Compact();
  return lines_;
}

}  // namespace sobesednik
