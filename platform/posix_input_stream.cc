// InputStream on Linux: poll() to wait, read(2) to read.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "platform/input_stream.h"

namespace sobesednik {
namespace {

class PollInputStream final : public InputStream {
 public:
  explicit PollInputStream(int fd) : fd_(fd) {}

  int Wait(std::chrono::milliseconds timeout) override {
    pollfd fd{fd_, POLLIN, 0};
    // poll takes an int of milliseconds, so a longer timeout is cut to INT_MAX; a negative count
    // passes through, which poll takes as waiting without end.
    const int ready =
        ::poll(&fd, 1, static_cast<int>(std::min<long long>(timeout.count(), INT_MAX)));
    // Folds poll's count into -1 for failure, 0 for a timeout, 1 when the descriptor is ready.
    return ready < 0 ? -1 : (ready > 0 ? 1 : 0);
  }

  // read(2)'s result as it is: bytes read, 0 at end of input, or -1 with errno set.
  long Read(char* buffer, size_t size) override { return ::read(fd_, buffer, size); }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<InputStream> OpenInputStream(int fd) {
  return std::make_unique<PollInputStream>(fd);
}

}  // namespace sobesednik
