// exchange_bench: what one exchange tick of the Cpu\Cpu mode costs, and how
// much of it is the exchange file itself.
//
// Two conversations over one copy of the project's Base folder (a fresh
// temporary folder, removed at the end), each with a knowledge folder of its
// own, take turns as two copies of the program would with the shortest
// interval: each tick reads the exchange file, answers it with a full reply
// turn (pool draws, learning, atomic saves) and writes the reply back
// atomically. The bench times every tick, then times the exchange file's read
// and its atomic write (write, fsync, rename, folder fsync) on their own, with
// replies of the same length. With a number of learned lines, the starter
// association file is replaced by a generated one of that many lines after
// its header (100,000 lines make 34 MB). The table it prints goes into
// docs/PERFORMANCE.md. Figures only: nothing here passes or fails on time.
//
//   exchange_bench [ticks] [learned lines]     (default: 200, the starter file)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/generated_knowledge.h"
#include "bench/starter_copy.h"
#include "engine/clock.h"
#include "engine/conversation.h"
#include "exchange/exchange_file.h"
#include "knowledge/knowledge_folder.h"
#include "knowledge/line_list.h"
#include "platform/file_system.h"
#include "text/cp1251.h"
#include "text/rtf_writer.h"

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
  double max = 0;
};

Summary Summarise(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[samples.size() * 95 / 100], samples.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
  const int learned = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
  const std::string root = bench::CopyStarterKnowledge();
  size_t words_bytes = 0;
  {
    // The starter file's header line, then the generated lines.
    sobesednik::FileSystem& fs = sobesednik::DefaultFileSystem();
    sobesednik::KnowledgeFolder folder(fs, root);
    sobesednik::LineList words;
    Check(folder.Load("Base\\Words.Dat", &words), "load Words.Dat");
    if (learned > 0) {
      std::vector<std::string> lines = bench::GeneratedAssociationLines(learned, 0x5EED1234u);
      lines[0] = words.Entry(0);
      Check(folder.Save("Base\\Words.Dat", sobesednik::LineList(std::move(lines))),
            "save Words.Dat");
    }
    sobesednik::FileBytes bytes;
    Check(fs.ReadFile(folder.Resolve("Base\\Words.Dat"), sobesednik::kKnowledgeFileLimits, &bytes),
          "read Words.Dat");
    words_bytes = bytes.size();
  }
  // The exchange file's path is relative to the working folder, as in the
  // program, which runs in the folder that holds Base.
  if (::chdir(root.c_str()) != 0) Fail("cannot enter " + root);

  sobesednik::FileSystem& system_fs = sobesednik::DefaultFileSystem();
  // Two copies of the program share the files, not what each keeps of them.
  sobesednik::KnowledgeFolder folders[2] = {{system_fs, "."}, {system_fs, "."}};
  sobesednik::Conversation copies[2] = {{folders[0], sobesednik::SystemClock()},
                                        {folders[1], sobesednik::SystemClock()}};
  for (sobesednik::Conversation& c : copies) {
    Check(c.Open(), "create");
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
  std::printf(
      "%d exchange ticks over the starter knowledge (Words.Dat: %zu bytes), replies of %zu bytes "
      "on average\n\n",
      ticks, words_bytes, reply.size());
  std::printf("| step | median | 95th percentile | slowest |\n|---|---:|---:|---:|\n");
  std::printf("| whole exchange tick (read, reply turn, write) | %.2f ms | %.2f ms | %.1f ms |\n",
              tick.median, tick.p95, tick.max);
  std::printf("| exchange file read | %.3f ms | %.3f ms | %.3f ms |\n", read.median, read.p95,
              read.max);
  std::printf("| exchange file atomic write | %.2f ms | %.2f ms | %.2f ms |\n", write.median,
              write.p95, write.max);
  std::printf("\nat the shortest interval one copy answers at most about %.0f times a second\n",
              1000.0 / tick.median);

  bench::RemoveStarterCopy();
  return 0;
}
