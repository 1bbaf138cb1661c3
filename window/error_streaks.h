// ErrorStreaks: which failures become a message box.
//
// A command the user gave (a click, a key, a menu item) shows every failure.
// A timer tick can fail again at every tick, so its failures are shown once
// per streak: the first failure of a source is shown, the same source stays
// quiet until it succeeds again, and no box for a tick ever opens while
// another box is open. A box counts as open from the moment it is decided on
// until the view says it has closed.
#pragma once

#include <set>

namespace sobesednik {

// The sources whose failures repeat at every tick.
enum class TickSource { kStartupLoad, kIdleRemark, kExchange, kFarewell };

class ErrorStreaks {
 public:
  // A failure of the user's command: always shown; counts a box as open.
  void CommandFailed() { ++open_boxes_; }

  // A failure met by a tick of `source`: returns true, counting a box as
  // open, when it starts a streak and no box is open; false (dropped)
  // otherwise.
  bool TickFailed(TickSource source);

  // `source` succeeded: its next failure starts a new streak.
  void EndStreak(TickSource source) { streaks_.erase(source); }

  // A box has closed. More closes than opens are ignored.
  void BoxClosed() {
    if (open_boxes_ > 0) --open_boxes_;
  }

  // Whether a box is open, or about to open, now.
  bool box_open() const { return open_boxes_ > 0; }

 private:
  int open_boxes_ = 0;
  std::set<TickSource> streaks_;
};

}  // namespace sobesednik
