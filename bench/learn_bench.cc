// learn_bench: what `sobesednik learn` costs on a generated dialogue, against
// the floor of its work, and against saying the same lines turn by turn.
//
// The dialogue has about 60 bytes of Russian text a line (UTF-8) drawn from a
// vocabulary in which a few lines are frequent and most are rare, as in real
// chat. It is learned into a copy of the starter knowledge twice: by the
// command's entry in this process (the learning alone, as the floor has no
// program start either), and by the built program as a fresh process. The
// floor is a plain read of the text plus an atomic write (with its syncs) of
// each file learn produced. Peak memory is the learning process's maximum
// resident set.
//
//   learn_bench [LINES] [RUNS]        (default 100000 lines, 5 runs)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/starter_copy.h"
#include "commands/commands.h"
#include "engine/clock.h"
#include "engine/conversation.h"
#include "knowledge/knowledge_folder.h"
#include "platform/file_system.h"

#ifndef SOBESEDNIK_BINARY
#error "SOBESEDNIK_BINARY must name the built program"
#endif

namespace {

using Steady = std::chrono::steady_clock;

double MillisecondsSince(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// A small deterministic generator (the benchmark must give the same text).
struct Lcg {
  uint64_t state = 88172645463325252ULL;
  uint32_t Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33);
  }
  double Unit() { return Next() / 2147483648.0; }
};

std::string GenerateDialogue(int lines) {
  static const char* const kWords[] = {
      "привет", "как",    "дела",   "хорошо", "сегодня", "погода",    "отличная", "я",
      "ты",     "думаю",  "что",    "это",    "очень",   "интересно", "расскажи", "мне",
      "о",      "себе",   "почему", "нет",    "да",      "конечно",   "может",    "быть",
      "завтра", "пойдём", "гулять", "книга",  "кино",    "музыка",    "люблю",    "работа"};
  constexpr int kVocabulary = 20000;
  Lcg random;
  std::vector<std::string> phrases;
  for (int p = 0; p < kVocabulary; ++p) {
    std::string phrase;
    // About 30 Cyrillic letters and blanks: some 60 bytes of UTF-8.
    while (phrase.size() < 52) {
      if (!phrase.empty()) phrase += ' ';
      phrase += kWords[random.Next() % (sizeof kWords / sizeof kWords[0])];
    }
    const uint32_t end = random.Next() % 4;
    phrase += end == 0 ? "?" : end == 1 ? "." : end == 2 ? "!" : "";
    phrases.push_back(std::move(phrase));
  }
  std::string text;
  for (int i = 0; i < lines; ++i) {
    // Cubed: a few phrases come again and again, most seldom.
    const double u = random.Unit();
    text += phrases[static_cast<size_t>(kVocabulary * u * u * u)];
    text += '\n';
  }
  return text;
}

struct Run {
  double ms = 0;      // wall time
  double cpu_ms = 0;  // user and system time of the process
  long peak_kb = 0;
};

double CpuMilliseconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs `learn` on `text_path` into `root` through the command's entry, in
// this process, on the real file system. Peak memory is not taken here.
Run LearnInThisProcess(const std::string& root, const std::string& text_path) {
  using namespace sobesednik;
  const double cpu = CpuMilliseconds();
  const Steady::time_point start = Steady::now();
  CommandIo io{.fs = DefaultFileSystem(),
               .read_input = nullptr,
               .out = [](std::string_view) {},
               .err = [](std::string_view) {},
               .progress = nullptr,
               .err_is_terminal = false,
               .stop_requested = nullptr,
               .handle_interrupts = false,
               .choose_folder = nullptr};
  if (RunCommand("learn", {text_path, "--data", root}, io) != kExitOk) bench::Fail("learn failed");
  return {MillisecondsSince(start), CpuMilliseconds() - cpu, 0};
}

// Starts the built program's `learn` as a fresh process, from a process of
// its own forked before the benchmark grew: a child forked from the
// benchmark would carry the benchmark's memory in its peak until its exec.
class Launcher {
 public:
  Launcher() {
    int requests[2], replies[2];
    if (::pipe(requests) != 0 || ::pipe(replies) != 0) bench::Fail("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) bench::Fail("fork failed");
    if (pid_ == 0) {
      ::close(requests[1]);
      ::close(replies[0]);
      Serve(requests[0], replies[1]);
      ::_exit(0);
    }
    ::close(requests[0]);
    ::close(replies[1]);
    requests_ = requests[1];
    replies_ = replies[0];
  }

  ~Launcher() {
    ::close(requests_);  // the launcher ends at the end of its requests
    ::close(replies_);
    ::waitpid(pid_, nullptr, 0);
  }

  // Learns `text_path` into `root` with the program.
  Run Learn(const std::string& root, const std::string& text_path) {
    const std::string request = root + '\n' + text_path + '\n';
    Run run;
    if (::write(requests_, request.data(), request.size()) !=
            static_cast<ssize_t>(request.size()) ||
        ::read(replies_, &run, sizeof run) != static_cast<ssize_t>(sizeof run) || run.ms < 0) {
      bench::Fail("learn failed");
    }
    return run;
  }

 private:
  // Reads "ROOT\nTEXT\n" requests and answers each with a Run (ms < 0: the
  // program failed).
  static void Serve(int requests, int replies) {
    FILE* in = ::fdopen(requests, "r");
    char root[4096], text[4096];
    while (std::fgets(root, sizeof root, in) != nullptr &&
           std::fgets(text, sizeof text, in) != nullptr) {
      root[std::strcspn(root, "\n")] = '\0';
      text[std::strcspn(text, "\n")] = '\0';
      Run run{-1, 0, 0};
      const Steady::time_point start = Steady::now();
      const pid_t child = ::fork();
      if (child == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(127);
        ::execl(SOBESEDNIK_BINARY, SOBESEDNIK_BINARY, "learn", "--data", root, text,
                static_cast<char*>(nullptr));
        ::_exit(127);
      }
      int status = 0;
      rusage usage{};
      if (child > 0 && ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
          WEXITSTATUS(status) == 0) {
        const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
        run = {MillisecondsSince(start), ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_maxrss};
      }
      if (::write(replies, &run, sizeof run) != static_cast<ssize_t>(sizeof run)) break;
    }
  }

  pid_t pid_ = -1;
  int requests_ = -1;
  int replies_ = -1;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Least(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sobesednik;
  const int lines = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  FileSystem& fs = DefaultFileSystem();
  Launcher launcher;  // before the benchmark grows
  const std::string text = GenerateDialogue(lines);

  std::vector<double> learn_ms, learn_cpu_ms, here_ms, here_cpu_ms, floor_ms;
  long peak_kb = 0;
  uintmax_t produced = 0;
  std::string root;
  for (int run = 0; run < runs; ++run) {
    bench::RemoveStarterCopy();
    root = bench::CopyStarterKnowledge();
    std::string text_path = root + "/dialogue.txt";
    if (!fs.ReplaceFileBytes(text_path, text).ok()) bench::Fail("cannot write the text");
    const Run here = LearnInThisProcess(root, text_path);
    here_ms.push_back(here.ms);
    here_cpu_ms.push_back(here.cpu_ms);

    bench::RemoveStarterCopy();
    root = bench::CopyStarterKnowledge();
    text_path = root + "/dialogue.txt";
    if (!fs.ReplaceFileBytes(text_path, text).ok()) bench::Fail("cannot write the text");
    const Run learned = launcher.Learn(root, text_path);
    learn_ms.push_back(learned.ms);
    learn_cpu_ms.push_back(learned.cpu_ms);
    peak_kb = std::max(peak_kb, learned.peak_kb);

    // The floor: read the text, write each file learn produced.
    std::vector<std::string> files;
    produced = 0;
    for (const char* name : {"W1.Dat", "W2.Dat", "Words.Dat"}) {
      FileBytes bytes;
      if (!fs.ReadFile(root + "/Base/" + name, kKnowledgeFileLimits, &bytes).ok())
        bench::Fail("cannot read " + root);
      produced += bytes.size();
      files.emplace_back(bytes.view());
    }
    const Steady::time_point start = Steady::now();
    FileBytes read_back;
    if (!fs.ReadFile(text_path, kKnowledgeFileLimits, &read_back).ok())
      bench::Fail("cannot read the text");
    for (size_t f = 0; f < files.size(); ++f) {
      if (!fs.ReplaceFileBytes(root + "/floor" + std::to_string(f), files[f]).ok()) {
        bench::Fail("cannot write the floor's files");
      }
    }
    floor_ms.push_back(MillisecondsSince(start));
  }

  // The same lines said turn by turn to the engine, on the learned folder:
  // a sample of turns, to give the cost of a turn at this size.
  constexpr int kTurns = 50;
  KnowledgeFolder folder(fs, root);
  Conversation conversation(folder, SystemClock());
  std::vector<double> turn_ms;
  size_t at = 0;
  for (int t = 0; t < kTurns; ++t) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    TurnResult result;
    const Steady::time_point start = Steady::now();
    if (!conversation.RunTurn(line, &result).ok()) bench::Fail("a turn failed");
    turn_ms.push_back(MillisecondsSince(start));
  }
  bench::RemoveStarterCopy();

  // The least of the runs: the machine's other work only ever adds time.
  const double learn = Least(learn_ms), cpu = Least(learn_cpu_ms), here = Least(here_ms),
               here_cpu = Least(here_cpu_ms), floor = Least(floor_ms), turn = Median(turn_ms);
  std::printf("dialogue: %d lines, %.1f MB of UTF-8 text\n", lines, text.size() / 1e6);
  std::printf("files learn produced (W1, W2, Words): %.1f MB\n", produced / 1e6);
  std::printf("floor (read the text, write the files with syncs, least of %d): %.0f ms\n", runs,
              floor);
  std::printf("learn in this process (least of %d): %.0f ms wall, %.0f ms of CPU\n", runs, here,
              here_cpu);
  std::printf("  / floor: %.2f (CPU / floor: %.2f)\n", here / floor, here_cpu / floor);
  std::printf("learn as a fresh process (least of %d): %.0f ms wall, %.0f ms of CPU\n", runs, learn,
              cpu);
  std::printf("  / floor: %.2f (CPU / floor: %.2f)\n", learn / floor, cpu / floor);
  std::printf("peak memory of learn: %.1f MB (%.1f x the files)\n", peak_kb / 1024.0,
              peak_kb * 1024.0 / static_cast<double>(produced));
  std::printf("a turn on the learned folder (median of %d): %.1f ms; %d turns: about %.0f s\n",
              kTurns, turn, lines, turn * lines / 1000.0);
  return 0;
}
