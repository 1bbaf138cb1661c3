// TestPipe: a pipe whose two ends are C library descriptors, for tests that
// give the program's standard streams to something they can write and read.
// The reading end can be read for what is there now, never waiting. One
// implementation per system: pipe2(2) on Linux, _pipe on Windows (binary,
// with PeekNamedPipe to see what is there).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace sobesednik {

class TestPipe {
 public:
  TestPipe() {
#ifdef _WIN32
    EXPECT_EQ(::_pipe(ends_, 1 << 20, _O_BINARY | _O_NOINHERIT), 0);
#else
    EXPECT_EQ(::pipe2(ends_, O_CLOEXEC), 0);
#endif
  }
  ~TestPipe() {
    CloseWriteEnd();
    if (ends_[0] >= 0) Close(ends_[0]);
  }
  TestPipe(const TestPipe&) = delete;
  TestPipe& operator=(const TestPipe&) = delete;

  int read_end() const { return ends_[0]; }
  int write_end() const { return ends_[1]; }

  // Makes reading the read end fail at once (EAGAIN) instead of waiting, as
  // a descriptor the program polls is. Linux only: on Windows the program
  // reads its input on a thread of its own, which waits.
  void DontWaitOnRead() {
#ifndef _WIN32
    ::fcntl(ends_[0], F_SETFL, O_NONBLOCK);
#endif
  }

  // Writes all of `bytes` into the pipe; false when it could not.
  bool Write(std::string_view bytes) {
#ifdef _WIN32
    return ::_write(ends_[1], bytes.data(), static_cast<unsigned>(bytes.size())) ==
           static_cast<int>(bytes.size());
#else
    return ::write(ends_[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
#endif
  }

  // Appends to *text what the pipe holds now, without waiting for more.
  void ReadWaiting(std::string* text) {
    char buffer[4096];
    for (;;) {
#ifdef _WIN32
      DWORD waiting = 0;
      const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(ends_[0]));
      if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) return;
      const int n = ::_read(ends_[0], buffer, waiting < sizeof buffer ? waiting : sizeof buffer);
#else
      const int flags = ::fcntl(ends_[0], F_GETFL);
      ::fcntl(ends_[0], F_SETFL, flags | O_NONBLOCK);
      const ssize_t n = ::read(ends_[0], buffer, sizeof buffer);
      ::fcntl(ends_[0], F_SETFL, flags);
#endif
      if (n <= 0) return;
      text->append(buffer, static_cast<size_t>(n));
    }
  }

  // Closes the writing end: the reader sees the end of input.
  void CloseWriteEnd() {
    if (ends_[1] >= 0) Close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  static void Close(int fd) {
#ifdef _WIN32
    ::_close(fd);
#else
    ::close(fd);
#endif
  }

  int ends_[2] = {-1, -1};
};

}  // namespace sobesednik
