// The step matcher's single walk.
#include "engine/step_matcher.h"

namespace sobesednik {

bool StepMatch(std::string_view key, std::string_view phrase) {
  if (key.empty()) return false;
  size_t matched = 0;
  for (const char c : phrase) {
    if (c == key[matched]) {
      if (++matched == key.size()) return true;
    } else {
      matched = 0;
    }
  }
  return false;
}

}  // namespace sobesednik
