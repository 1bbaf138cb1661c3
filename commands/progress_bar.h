// The progress line `learn` draws on a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace sobesednik {

// One redraw of the progress line: a carriage return, a bar, the lines done
// of `total`, lines per second and the time left, e.g.
// "\r[########------------]  4000/10000 lines  2000 lines/s  0:03 left".
// `elapsed_ms` is the time since learning began. Never fails.
std::string ProgressLine(int64_t done, int64_t total, int64_t elapsed_ms);

// The progress line of a text whose length is not known (standard input):
// a carriage return, the lines done and lines per second, e.g.
// "\r  4000 lines  2000 lines/s". Never fails.
std::string StreamProgressLine(int64_t done, int64_t elapsed_ms);

// What clears the progress line before the summary is printed.
std::string ClearProgressLine();

}  // namespace sobesednik
