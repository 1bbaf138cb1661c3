// PoolIndex: a pool and its membership index.
#include "learning/pool_index.h"

namespace sobesednik {

void PoolIndex::Reset(LineList lines) {
  lines_.Assign(lines);
  members_.Clear();
  members_.Reserve(lines_.lines.size());
  for (size_t i = 1; i < lines_.lines.size(); ++i) {
    members_.Insert(TextHash(lines_.lines[i]), static_cast<uint32_t>(i));
  }
}

bool PoolIndex::Append(std::string_view display, uint32_t hash) {
  ArenaLines::List& lines = lines_.lines;
  lines.push_back(lines_.Make(display));
  // A line that lands on line 0 of an empty pool takes no part in the test.
  if (lines.size() == 1) return false;
  members_.Insert(hash, static_cast<uint32_t>(lines.size() - 1));
  return true;
}

}  // namespace sobesednik
