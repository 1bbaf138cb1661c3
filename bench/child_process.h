// Running part of a benchmark in a child process of its own: for work whose
// memory must not count in this process, or for a program started afresh.
// For the benchmarks only.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace bench {

// Forks a child that runs `body` with its standard output on a pipe to this
// process and exits with 0 when `body` returns (`body` may also exec, or end
// the child with another code). Returns everything the child wrote to its
// standard output; nothing when the pipe or the fork failed or the child did
// not exit with 0.
inline std::optional<std::string> RunInChild(const std::function<void()>& body) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return std::nullopt;
  std::fflush(nullptr);  // nothing buffered here is written twice
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(pipe_fds[0]);
    if (::dup2(pipe_fds[1], STDOUT_FILENO) < 0) ::_exit(127);
    if (pipe_fds[1] != STDOUT_FILENO) ::close(pipe_fds[1]);
    body();
    std::fflush(nullptr);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string output;
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipe_fds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return output;
}

}  // namespace bench
