// ErrorStreaks: the streak rule for ticks.
#include "window/error_streaks.h"

namespace sobesednik {

bool ErrorStreaks::TickFailed(TickSource source) {
  if (box_open() || !streaks_.insert(source).second) return false;
  ++open_boxes_;
  return true;
}

}  // namespace sobesednik
