// InterruptGuard: Ctrl+C as a request to stop at the next safe point.
//
// While a guard lives, Ctrl+C is held back instead of ending the process, and
// Requested() tells whether it has come. On Linux SIGINT (and SIGPIPE, so
// that a reader of the messages going away cannot end the process in the
// middle of a save) is blocked, and the guard consumes what came when it
// ends, so the process goes on afterwards; the process must have no other
// threads when the guard is made, and threads started while it lives hold
// the signals back too and must have ended before it ends. On Windows a
// console control handler (SetConsoleCtrlHandler) takes Ctrl+C and
// Ctrl+Break while the guard lives.
#pragma once

#include <memory>

namespace sobesednik {

class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

  // Whether Ctrl+C has been pressed since the guard began.
  bool Requested() const;

 private:
  struct Held;  // what the operating system needs to hold the signal back
  std::unique_ptr<Held> held_;
};

}  // namespace sobesednik
