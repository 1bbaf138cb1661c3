// InputStream on Windows: a reader thread reads standard input as it comes
// and hands the bytes over under a lock; the loop waits on a condition
// variable with its time limit. A console's line is read only once the
// program expects it: the console draws a line being edited from where its
// read began, so a read begun before the answer to the line before was
// printed would draw the new line over that answer.
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/input_stream.h"
#include "platform/standard_streams.h"

namespace sobesednik {
namespace {

// What the reader thread has read and the loop has not taken yet. Shared
// with the thread, which may outlive the stream while it waits for input
// that never comes; the process's end ends it.
struct Arrivals {
  std::mutex mutex;
  std::condition_variable changed;
  std::string bytes;
  bool ended = false;     // the end of input came after `bytes`
  bool failed = false;    // a read failed after `bytes`
  bool expected = false;  // the program expects input (ExpectInput) since the last read
  bool Ready() const { return !bytes.empty() || ended || failed; }
};

// The reader thread holds back while this much waits to be taken.
constexpr size_t kMostWaiting = 1 << 20;

void ReadInto(int fd, const std::shared_ptr<Arrivals>& arrivals) {
  char buffer[65536];
  const bool console = IsTerminal(fd);
  for (;;) {
    if (console) {
      std::unique_lock lock(arrivals->mutex);
      arrivals->changed.wait(lock, [&] { return arrivals->expected; });
      arrivals->expected = false;
    }
    const long n = ReadStandardStream(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    std::unique_lock lock(arrivals->mutex);
    if (n > 0) {
      arrivals->bytes.append(buffer, static_cast<size_t>(n));
    } else {
      (n == 0 ? arrivals->ended : arrivals->failed) = true;
    }
    arrivals->changed.notify_all();
    if (n <= 0) return;
    arrivals->changed.wait(lock, [&] { return arrivals->bytes.size() < kMostWaiting; });
  }
}

class ThreadInputStream final : public InputStream {
 public:
  explicit ThreadInputStream(int fd) : fd_(fd), arrivals_(std::make_shared<Arrivals>()) {}

  int Wait(std::chrono::milliseconds timeout) override {
    if (!Start()) return -1;
    std::unique_lock lock(arrivals_->mutex);
    return arrivals_->changed.wait_for(lock, timeout, [&] { return arrivals_->Ready(); }) ? 1 : 0;
  }

  long Read(char* buffer, size_t size) override {
    if (!Start()) return -1;
    std::unique_lock lock(arrivals_->mutex);
    arrivals_->changed.wait(lock, [&] { return arrivals_->Ready(); });
    if (arrivals_->bytes.empty()) {
      if (arrivals_->ended) return 0;
      errno = EIO;
      return -1;
    }
    const size_t n = std::min(size, arrivals_->bytes.size());
    std::memcpy(buffer, arrivals_->bytes.data(), n);
    arrivals_->bytes.erase(0, n);
    arrivals_->changed.notify_all();
    return static_cast<long>(n);
  }

  void ExpectInput() override {
    std::unique_lock lock(arrivals_->mutex);
    arrivals_->expected = true;
    arrivals_->changed.notify_all();
  }

 private:
  // Starts the reader thread on the first wait or read; false when no
  // thread can be had.
  bool Start() {
    if (started_) return true;
    try {
      std::thread(ReadInto, fd_, arrivals_).detach();
    } catch (const std::system_error&) {
      errno = EAGAIN;
      return false;
    }
    started_ = true;
    return true;
  }

  int fd_;
  std::shared_ptr<Arrivals> arrivals_;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<InputStream> OpenInputStream(int fd) {
  return std::make_unique<ThreadInputStream>(fd);
}

}  // namespace sobesednik
