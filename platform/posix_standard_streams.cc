// The standard streams on Linux: read(2) and write(2), bytes as they are.
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/standard_streams.h"

namespace sobesednik {

void PrepareStandardStreams() {}

void KeepGoingWhenReadersLeave() { std::signal(SIGPIPE, SIG_IGN); }

void WriteStandardStream(int fd, std::string_view utf8) {
  while (!utf8.empty()) {
    const ssize_t n = ::write(fd, utf8.data(), utf8.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nobody is listening any more; the program goes on regardless
    }
    utf8.remove_prefix(static_cast<size_t>(n));
  }
}

long ReadStandardStream(int fd, char* buffer, size_t size) { return ::read(fd, buffer, size); }

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

}  // namespace sobesednik
