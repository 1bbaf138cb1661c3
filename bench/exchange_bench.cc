// exchange_bench: what one exchange tick of the Cpu\Cpu mode costs, and how
// much of it is the exchange file itself.
//
// Two conversations over one copy of the project's Base folder (a fresh
// temporary folder, removed at the end) take turns as two copies of the
// program would with the shortest interval: each tick reads the exchange
// file, answers it with a full reply turn (pool draws, learning, atomic
// saves) and writes the reply back atomically. The bench times every tick,
// then times the exchange file's read and its atomic write (write, fsync,
// rename, folder fsync) on their own, with replies of the same length. The
// table it prints goes into the README. Figures only: nothing here passes or
// fails on time.
//
//   exchange_bench [ticks]      (default: 200)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/starter_copy.h"
#include "engine/clock.h"
#include "engine/conversation.h"
#include "exchange/exchange_file.h"
#include "knowledge/cp1251.h"
#include "knowledge/file_system.h"
#include "knowledge/knowledge_folder.h"

namespace {

using bench::Fail;
using Steady = std::chrono::steady_clock;
using sobesednik::Status;

void Check(const Status& status, const char* what) {
  if (!status.ok()) Fail(std::string(what) + ": " + sobesednik::Cp1251ToUtf8(status.message()));
}

double MillisecondsSince(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

struct Summary {
  double median = 0;
  double p95 = 0;
};

Summary Summarise(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[samples.size() * 95 / 100]};
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
  const std::string root = bench::CopyStarterKnowledge();
  // The exchange file's path is relative to the working folder, as in the
  // program, which runs in the folder that holds Base.
  if (::chdir(root.c_str()) != 0) Fail("cannot enter " + root);

  sobesednik::FileSystem& system_fs = sobesednik::DefaultFileSystem();
  sobesednik::KnowledgeFolder folder(system_fs, ".");
  sobesednik::Conversation copies[2] = {{folder, sobesednik::SystemClock()},
                                        {folder, sobesednik::SystemClock()}};
  for (sobesednik::Conversation& c : copies) {
    Check(c.Create(), "create");
    c.ChooseCpuCpu();
  }
  Check(sobesednik::WriteExchangeFile(system_fs, sobesednik::kDefaultExchangePath,
                                      sobesednik::Utf8ToCp1251("Привет, как дела?\r\n")),
        "seed the exchange file");

  std::vector<double> tick_ms;
  size_t reply_bytes = 0;
  for (int i = 0; i < ticks; ++i) {
    sobesednik::Conversation& c = copies[i % 2];
    const auto start = Steady::now();
    Check(c.ReadExchange(), "read the exchange file");
    sobesednik::TurnResult result;
    Check(c.RunTurn("", &result), "reply turn");
    tick_ms.push_back(MillisecondsSince(start));
    reply_bytes += c.exchange_buffer().size();
  }
  const std::string reply(reply_bytes / static_cast<size_t>(ticks), 'x');

  std::vector<double> read_ms, write_ms;
  for (int i = 0; i < ticks; ++i) {
    auto start = Steady::now();
    Check(sobesednik::WriteExchangeFile(system_fs, sobesednik::kDefaultExchangePath, reply),
          "write");
    write_ms.push_back(MillisecondsSince(start));
    std::string text;
    start = Steady::now();
    Check(sobesednik::ReadExchangeFile(system_fs, sobesednik::kDefaultExchangePath, &text), "read");
    read_ms.push_back(MillisecondsSince(start));
  }

  const Summary tick = Summarise(tick_ms), read = Summarise(read_ms), write = Summarise(write_ms);
  std::printf("%d exchange ticks over the starter knowledge, replies of %zu bytes on average\n\n",
              ticks, reply.size());
  std::printf("| step | median | 95th percentile |\n|---|---:|---:|\n");
  std::printf("| whole exchange tick (read, reply turn, write) | %.2f ms | %.2f ms |\n",
              tick.median, tick.p95);
  std::printf("| exchange file read | %.3f ms | %.3f ms |\n", read.median, read.p95);
  std::printf("| exchange file atomic write | %.2f ms | %.2f ms |\n", write.median, write.p95);
  std::printf("\nat the shortest interval one copy answers at most about %.0f times a second\n",
              1000.0 / tick.median);

  bench::RemoveStarterCopy();
  return 0;
}
