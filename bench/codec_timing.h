// What the codec benchmarks share: CPU time of a piece of work, the median
// of runs, and the block loops to time (all the processor has, or the one an
// environment variable names).
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "text/simd_choice.h"

namespace bench {

inline double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The CPU seconds `work` takes.
template <typename Work>
double Seconds(Work work) {
  const double start = CpuSeconds();
  work();
  return CpuSeconds() - start;
}

inline double Median(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

// The loops to time: the one the environment variable `variable` names, or
// every one; those the processor lacks are said and left out. With none left
// the program `program` ends with exit status 1.
inline std::vector<sobesednik::SimdChoice> LoopsToTime(const char* variable, const char* program) {
  using sobesednik::SimdChoice;
  const char* forced = std::getenv(variable);
  std::vector<SimdChoice> loops;
  for (const SimdChoice loop : {SimdChoice::kByte, SimdChoice::kAvx2, SimdChoice::kAvx512}) {
    const std::string name = sobesednik::SimdChoiceName(loop);
    if (forced != nullptr && name != forced) continue;
    if (!sobesednik::ProcessorRuns(loop)) {
      std::printf("%s loop: not on this processor\n", name.c_str());
      continue;
    }
    loops.push_back(loop);
  }
  if (loops.empty()) {
    std::fprintf(stderr, "%s: no loop to time (%s=%s)\n", program, variable,
                 forced != nullptr ? forced : "");
    std::exit(1);
  }
  return loops;
}

}  // namespace bench
