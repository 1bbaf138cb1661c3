// The progress line of `learn`.
#include "commands/progress_bar.h"

#include <algorithm>
#include <cstdio>

namespace sobesednik {
namespace {

constexpr int kBarWidth = 20;

std::string Duration(int64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

}  // namespace

std::string ProgressLine(int64_t done, int64_t total, int64_t elapsed_ms) {
  // The bar is filled as done*20/total, clamped to 0..20. For 4000 of 10000 that gives 8 '#' and
  // 12 '-'; a total of 0 or less gives a full bar.
  const int64_t filled =
      total > 0 ? std::clamp<int64_t>(done * kBarWidth / total, 0, kBarWidth) : kBarWidth;
  std::string line = "\r[" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(kBarWidth - filled), '-') + "]  " +
                     std::to_string(done) + "/" + std::to_string(total) + " lines";
  if (elapsed_ms > 0 && done > 0) {
    // 4000 lines in 2000 ms gives 2000 lines/s.
    const int64_t rate = done * 1000 / elapsed_ms;
    line += "  " + std::to_string(rate) + " lines/s";
    // The remaining lines are timed at the pace so far: (10000-4000)*2000/4000 = 3000 ms. This is
    // rounded up to whole seconds, 3, shown as "0:03".
    const int64_t left_ms = (total - done) * elapsed_ms / done;
    line += "  " + Duration((left_ms + 999) / 1000) + " left";
  }
  // "\x1b[K" erases the rest of the terminal line, so a shorter redraw leaves no tail of the last
  // one.
  return line + "\x1b[K";
}

std::string StreamProgressLine(int64_t done, int64_t elapsed_ms) {
  std::string line = "\r  " + std::to_string(done) + " lines";
  if (elapsed_ms > 0 && done > 0)
    line += "  " + std::to_string(done * 1000 / elapsed_ms) + " lines/s";
  return line + "\x1b[K";
}

std::string ClearProgressLine() { return "\r\x1b[K"; }

}  // namespace sobesednik
