// The step matcher's single walk.
#include "engine/step_matcher.h"

#include <array>
#include <vector>

namespace sobesednik {

bool StepMatch(std::string_view key, std::string_view phrase) {
  if (key.empty()) return false;
  size_t matched = 0;
  for (const char c : phrase) {
    matched = StepMatchNext(key, matched, c);
    if (matched == key.size()) return true;
  }
  return false;
}

bool FoundWherever(std::string_view found, std::string_view holder) {
  if (found.empty() || holder.empty()) return false;
  // The characters that move a walk, and one that moves neither: every
  // other character acts as that one does.
  std::array<bool, 256> used{};
  std::vector<char> alphabet;
  for (std::string_view text : {found, holder}) {
    for (const char c : text) {
      if (!used[static_cast<unsigned char>(c)]) alphabet.push_back(c);
      used[static_cast<unsigned char>(c)] = true;
    }
  }
  for (int b = 1; b < 256; ++b) {
    if (!used[static_cast<size_t>(b)]) {
      alphabet.push_back(static_cast<char>(b));
      break;
    }
  }
  // A state is the matched count of each walk, `found` not yet found. A
  // phrase that reaches `holder` found from such a state holds it without
  // `found`.
  const size_t width = found.size();
  std::vector<bool> seen((holder.size() + 1) * width, false);
  std::vector<std::pair<size_t, size_t>> pending = {{0, 0}};
  seen[0] = true;
  while (!pending.empty()) {
    const auto [in_holder, in_found] = pending.back();
    pending.pop_back();
    for (const char c : alphabet) {
      const size_t next_found = StepMatchNext(found, in_found, c);
      if (next_found == found.size()) continue;
      const size_t next_holder = StepMatchNext(holder, in_holder, c);
      if (next_holder == holder.size()) return false;
      const size_t state = next_holder * width + next_found;
      if (seen[state]) continue;
      seen[state] = true;
      pending.emplace_back(next_holder, next_found);
    }
  }
  return true;
}

}  // namespace sobesednik
