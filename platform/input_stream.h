// InputStream: standard input as the console's loop reads it, waited for
// with a time limit so that the timers run while the user is silent.
//
// On Linux the wait is poll() on the descriptor and the read read(2). On
// Windows, where a pipe cannot be waited for with a time limit and a
// console's handle wakes for every key and mouse event, a reader thread reads
// (ReadStandardStream: UTF-16 from a console, bytes from anything else) and
// hands what it read over; the wait is a wait for the thread. From a
// console the thread reads a line only when the program expects one.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

namespace sobesednik {

class InputStream {
 public:
  virtual ~InputStream() = default;

  // Waits up to `timeout` for input or its end. Returns 1 when Read will
  // not wait, 0 when the time ran out, -1 when the wait failed (errno says
  // why; EINTR: a signal came, to be tried again).
  virtual int Wait(std::chrono::milliseconds timeout) = 0;

  // Reads up to `size` bytes, waiting until some come. Returns how many were
  // read, 0 at the end of input, or -1 on failure (errno says why; EINTR or
  // EAGAIN when the read is to be tried again).
  virtual long Read(char* buffer, size_t size) = 0;

  // The program has printed what answers the input read so far. A reader
  // that shows what is typed as it reads it (the Windows console's own
  // line editing, which draws the line from where its read began) starts
  // reading the next line only after this, so that line never begins over
  // the answer. Cannot fail.
  virtual void ExpectInput() {}
};

// Standard input on the descriptor `fd`, which must stay open while the
// stream lives. Cannot fail: a descriptor that cannot be read fails its
// first wait or read.
std::unique_ptr<InputStream> OpenInputStream(int fd);

}  // namespace sobesednik
