// InterruptGuard: Ctrl+C as a request to stop at the next safe point.
//
// While a guard lives, SIGINT (and SIGPIPE, so that a reader of the messages
// going away cannot end the process in the middle of a save) is held back
// instead of ending the process; Requested() tells whether one has come. The
// guard consumes what came when it ends, so the process goes on afterwards.
// The process must have no other threads when the guard is made; threads
// started while it lives hold the signals back too, and must have ended
// before it ends.
#pragma once

#include <signal.h>

namespace sobesednik {

class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

  // Whether Ctrl+C has been pressed (SIGINT is pending) since the guard began.
  bool Requested() const;

 private:
  sigset_t held_;
  sigset_t previous_;
};

}  // namespace sobesednik
