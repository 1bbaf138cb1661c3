// The process's standard streams in UTF-8, whatever the operating system
// speaks underneath.
//
// On Linux the bytes go through as they are. On Windows a stream that is a
// console is read and written in UTF-16 (ReadConsoleW, WriteConsoleW), so
// Cyrillic shows whatever the console's code page, and its CR LF line ends
// come in as LF; a redirected stream carries the bytes as they are, UTF-8
// with LF line ends, exactly what the Linux program reads and prints.
#pragma once

#include <cstddef>
#include <string_view>

namespace sobesednik {

// Makes the standard streams carry bytes unchanged: on Windows the C
// library's streams are put into binary mode and a console's output takes
// terminal control sequences (the progress bar's); on Linux they are so
// already. Call once at start. Cannot fail; what the system refuses is left
// as it was.
void PrepareStandardStreams();

// Keeps a reader of the output that goes away from ending the process: on
// Linux SIGPIPE is ignored, and the write fails instead; on Windows a write
// to a closed pipe fails anyway. Cannot fail.
void KeepGoingWhenReadersLeave();

// Writes all of `utf8` to standard stream `fd` (1 or 2). A stream nobody
// reads any more takes nothing and the program goes on: there is no failure.
void WriteStandardStream(int fd, std::string_view utf8);

// Reads up to `size` bytes of UTF-8 from standard stream `fd` (0), waiting
// until some come. Returns how many were read, 0 at the end of input, or -1
// on failure (errno says why; EINTR or EAGAIN when the read is to be tried
// again).
long ReadStandardStream(int fd, char* buffer, size_t size);

// Whether standard stream `fd` is a terminal (a console on Windows). Cannot
// fail: a stream the system cannot describe is not one.
bool IsTerminal(int fd);

}  // namespace sobesednik
