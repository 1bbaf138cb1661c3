// PoolIndex: a pool and its membership set.
#include "commands/pool_index.h"

namespace sobesednik {

void PoolIndex::Reset(LineList lines) {
  lines_ = std::move(lines);
  members_.clear();
  members_.reserve(lines_.lines().size());
  for (size_t i = 1; i < lines_.lines().size(); ++i) members_.insert(static_cast<uint32_t>(i));
}

void PoolIndex::Append(std::string_view display) {
  std::vector<std::string>& lines = lines_.mutable_lines();
  lines.emplace_back(display);
  // A line that lands on line 0 of an empty pool takes no part in the test.
  if (lines.size() > 1) members_.insert(static_cast<uint32_t>(lines.size() - 1));
}

}  // namespace sobesednik
