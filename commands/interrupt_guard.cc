// InterruptGuard: holding SIGINT and SIGPIPE back and asking whether one came.
#include "commands/interrupt_guard.h"

#include <ctime>

namespace sobesednik {

InterruptGuard::InterruptGuard() {
  sigemptyset(&held_);
  sigaddset(&held_, SIGINT);
  sigaddset(&held_, SIGPIPE);
  sigprocmask(SIG_BLOCK, &held_, &previous_);
}

InterruptGuard::~InterruptGuard() {
  // Take the held signals off the queue, so that letting them through again
  // does not end the process now.
  const timespec none{0, 0};
  while (sigtimedwait(&held_, nullptr, &none) > 0) {
  }
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

bool InterruptGuard::Requested() const {
  sigset_t pending;
  sigemptyset(&pending);
  return sigpending(&pending) == 0 && sigismember(&pending, SIGINT) == 1;
}

}  // namespace sobesednik
