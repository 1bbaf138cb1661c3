// InterruptGuard on Linux: holding SIGINT and SIGPIPE back and asking whether
// one came.
#include <signal.h>

#include <ctime>

#include "platform/interrupt_guard.h"

namespace sobesednik {

struct InterruptGuard::Held {
  sigset_t held;
  sigset_t previous;
};

InterruptGuard::InterruptGuard() : held_(std::make_unique<Held>()) {
  sigemptyset(&held_->held);
  sigaddset(&held_->held, SIGINT);
  sigaddset(&held_->held, SIGPIPE);
  sigprocmask(SIG_BLOCK, &held_->held, &held_->previous);
}

InterruptGuard::~InterruptGuard() {
  // Take the held signals off the queue, so that letting them through again
  // does not end the process now.
  const timespec none{0, 0};
  while (sigtimedwait(&held_->held, nullptr, &none) > 0) {
  }
  sigprocmask(SIG_SETMASK, &held_->previous, nullptr);
}

bool InterruptGuard::Requested() const {
  sigset_t pending;
  sigemptyset(&pending);
  return sigpending(&pending) == 0 && sigismember(&pending, SIGINT) == 1;
}

}  // namespace sobesednik
