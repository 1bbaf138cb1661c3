// turn_bench: the wall time of one reply turn that learns an association,
// beside the least the same disk work could cost; and of turns that change
// nothing, with the knowledge folder keeping loaded files and without.
//
// For association files of 10,000 and 100,000 learned lines it builds a
// knowledge folder on the real file system (a fresh folder under /tmp, or
// under the folder named by the first argument), runs reply turns that go all
// the way to association learning, and times each one. Every file call of the
// turn passes through a counting file system, so the bytes it read and wrote
// are known exactly; the floor of that turn is then timed as a plain read()
// of the same files up to the same sizes, plus one write + fsync + rename +
// folder fsync of the same number of bytes for every save the turn made. The
// table it prints goes into docs/PERFORMANCE.md. Before those turns, on the same
// folder, turns answered from the association file and pool replies that
// learn nothing are timed with the folder keeping files and reading them
// afresh, and one save of the association file is timed on its own.
// `turn_bench [folder] [--million]` adds a row of 1,000,000 lines, and for it
// side by side: a plain read of the association file, the program's start-up
// plus one turn that walks every key and finds none, each in a process of
// its own started afresh (this program run with --startup-walk) with its
// peak memory, the same by the program itself (`sobesednik --console` given
// the phrase, to its exit), and the learning turn beside one atomic save
// of the file; then the memory of `stats` over degenerate pause pools (empty
// lines, one huge line, RTF of nothing but "\par"). Figures only: nothing
// here passes or fails on time. `turn_bench --make-folder ROOT` builds the
// million-line folder at ROOT and leaves it, for profiling the start-up
// through `turn_bench --startup-walk ROOT`.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/child_process.h"
#include "bench/generated_knowledge.h"
#include "commands/commands.h"
#include "engine/clock.h"
#include "engine/conversation.h"
#include "engine/phrase.h"
#include "knowledge/knowledge_folder.h"
#include "platform/file_system.h"
#include "text/cp1251.h"
#include "text/rtf_writer.h"

namespace {

using bench::Cp;
using sobesednik::FileSystem;
using sobesednik::Status;
using Steady = std::chrono::steady_clock;

constexpr int kLineCounts[] = {10'000, 100'000};
constexpr int kTurns = 15;
// With --million, a row of 1,000,000 lines (a 344 MB file) with fewer turns.
constexpr int kMillion = 1'000'000;
constexpr int kMillionTurns = 5;
// The floor reads and writes through one buffer of this size.
constexpr size_t kFloorChunk = size_t{1} << 20;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double SecondsSince(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "turn_bench: %s\n", what.c_str());
  std::exit(1);
}

// --- the counting file system ---------------------------------------------

struct FileCall {
  std::string path;
  size_t bytes = 0;
};

// Forwards every call to the real file system and notes what each read and
// save moved and how long the file calls took.
class CountingFileSystem final : public sobesednik::FileSystemWrapper {
 public:
  explicit CountingFileSystem(FileSystem& inner) : FileSystemWrapper(inner) {}

  void Reset() {
    reads.clear();
    writes.clear();
    read_seconds = 0;
    write_seconds = 0;
  }

  Status ReadFile(const std::string& path, const sobesednik::ReadLimits& limits,
                  sobesednik::FileBytes* contents) override {
    const auto start = Steady::now();
    Status s = inner().ReadFile(path, limits, contents);
    read_seconds += SecondsSince(start);
    if (s.ok()) reads.push_back({path, contents->size()});
    return s;
  }

  // A file read a piece at a time, as the folder reads its files: the
  // opening and every piece are timed, and the bytes noted as the reader
  // goes.
  Status OpenToRead(const std::string& path, const sobesednik::ReadLimits& limits,
                    std::unique_ptr<sobesednik::FileReader>* reader) override {
    struct Counted final : sobesednik::FileReader {
      Counted(std::unique_ptr<FileReader> from, CountingFileSystem& counting)
          : inner(std::move(from)), fs(counting), call(counting.reads.size()) {}
      Status Read(std::span<char> buffer, size_t* got) override {
        const auto start = Steady::now();
        Status s = inner->Read(buffer, got);
        fs.read_seconds += SecondsSince(start);
        if (call < fs.reads.size()) fs.reads[call].bytes += *got;
        return s;
      }
      uint64_t SizeAtOpen() const override { return inner->SizeAtOpen(); }
      std::unique_ptr<FileReader> inner;
      CountingFileSystem& fs;
      size_t call;
    };
    const auto start = Steady::now();
    std::unique_ptr<sobesednik::FileReader> opened;
    Status s = inner().OpenToRead(path, limits, &opened);
    read_seconds += SecondsSince(start);
    if (!s.ok()) return s;
    *reader = std::make_unique<Counted>(std::move(opened), *this);
    reads.push_back({path, 0});
    return s;
  }

  Status ReplaceFileBytes(const std::string& path, std::string_view contents) override {
    const auto start = Steady::now();
    Status s = inner().ReplaceFileBytes(path, contents);
    write_seconds += SecondsSince(start);
    if (s.ok()) writes.push_back({path, contents.size()});
    return s;
  }

  // A save given in pieces: the time includes encoding them on the way.
  Status ReplaceFileFrom(const std::string& path, sobesednik::ContentSource& source) override {
    struct Counted final : sobesednik::ContentSource {
      explicit Counted(sobesednik::ContentSource& from) : inner(from) {}
      std::string_view Next() override {
        const std::string_view piece = inner.Next();
        bytes += piece.size();
        return piece;
      }
      sobesednik::ContentSource& inner;
      size_t bytes = 0;
    } counted(source);
    const auto start = Steady::now();
    Status s = inner().ReplaceFileFrom(path, counted);
    write_seconds += SecondsSince(start);
    if (s.ok()) writes.push_back({path, counted.bytes});
    return s;
  }

  std::vector<FileCall> reads;
  std::vector<FileCall> writes;
  double read_seconds = 0;
  double write_seconds = 0;
};

// A clock that moves on by a fixed step at every reading, so runs repeat.
class SteppingClock final : public sobesednik::Clock {
 public:
  uint32_t UtcMillisecondsOfDay() override { return now_ms_ += 1237; }
  std::string LocalDateText() override { return "01.01.25"; }
  std::string LocalTimeText() override { return "12:00:00"; }
  // The turns wait on nothing: the folder lock is theirs alone.
  std::chrono::milliseconds SteadyNow() override {
    return sobesednik::SystemSteadyClock().SteadyNow();
  }
  void SleepFor(std::chrono::milliseconds duration) override {
    sobesednik::SystemSteadyClock().SleepFor(duration);
  }
  std::string LocalIsoDate() override { return "2025-01-01"; }

 private:
  uint32_t now_ms_ = 36'000'000;
};

// --- generated knowledge ----------------------------------------------------

void WriteBytes(const std::string& path, std::string_view bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    Fail("cannot write " + path);
  }
}

// A small pool as plain CP1251 text with CR LF line ends.
void WritePlain(const std::string& path, std::initializer_list<const char*> utf8_lines) {
  std::string text;
  for (const char* line : utf8_lines) text += Cp(line) + "\r\n";
  WriteBytes(path, text);
}

// The replies of the statement pool. Each is also a key of the association
// file, so a turn after one of them appends an answer to that key, as a turn
// after a learned phrase does; said to the program, they are answered from
// the association file.
constexpr const char* kStatementReplies[] = {"Вот как.", "Интересно."};
// Also in the statement pool, and keys near the end of the association file
// with no answers yet: said to the program, they find no answer in the whole
// file, are found in the pool and find their key, so nothing is learned.
constexpr const char* kKnownPhrases[] = {"Понятно.", "Ладно."};

// Builds "<root>/Base" with every file of the program. The association file
// holds `learned` lines after its line 0 and is saved as RTF, the form every
// file takes after the program's first learning step.
// Returns the mean size of a line's text in bytes.
double BuildFolder(const std::string& root, int learned) {
  const std::string base = root + "/Base";
  if (::mkdir(root.c_str(), 0755) != 0 || ::mkdir(base.c_str(), 0755) != 0) {
    Fail("cannot create " + base);
  }
  std::vector<std::string> lines =
      bench::GeneratedAssociationLines(learned, 0x5EED0000u + static_cast<uint64_t>(learned));
  // The pool replies sit in the middle of the file as keys with answers, the
  // known phrases near its end as keys without.
  for (size_t i = 0; i < std::size(kStatementReplies); ++i) {
    lines[static_cast<size_t>(learned) / 2 + i] =
        sobesednik::UpperCased(Cp(kStatementReplies[i])) + "^" + Cp("Да уж.;Ну да.;");
    lines[static_cast<size_t>(learned) - 10 + i] =
        sobesednik::UpperCased(Cp(kKnownPhrases[i])) + "^";
  }
  WriteBytes(base + "/Words.Dat", sobesednik::EncodeRtf(lines));
  size_t text_bytes = 0;
  for (const std::string& line : lines) text_bytes += line.size();

  WritePlain(base + "/W1.Dat", {"Почему?", "А как ты думаешь?"});
  WritePlain(base + "/W2.Dat",
             {kStatementReplies[0], kStatementReplies[1], kKnownPhrases[0], kKnownPhrases[1]});
  WritePlain(base + "/Povtor.Dat", {"Ты повторяешься.", "Это уже было."});
  WritePlain(base + "/X.Dat", {"Не груби.", "Полегче."});
  WritePlain(base + "/BigString.Dat", {"Слишком длинно.", "Короче, пожалуйста."});
  WritePlain(base + "/Pause.Dat", {"Ты здесь?", "Скучно молчать."});
  WritePlain(base + "/Log.Dornel", {"Журнал диалогов."});
  return static_cast<double>(text_bytes) / static_cast<double>(lines.size());
}

// Builds the folder in a child process, so that the generator's memory never
// shows in this process's peak resident size. The mean line size comes back
// through a pipe.
double BuildFolderApart(const std::string& root, int learned) {
  const std::optional<std::string> output = bench::RunInChild([&] {
    const double mean = BuildFolder(root, learned);
    if (::write(STDOUT_FILENO, &mean, sizeof mean) != sizeof mean) ::_exit(1);
  });
  double mean = 0;
  if (!output || output->size() != sizeof mean) Fail("cannot build the folder " + root);
  std::memcpy(&mean, output->data(), sizeof mean);
  return mean;
}

// --- the floor --------------------------------------------------------------

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

void FloorRead(const FileCall& call, std::vector<char>& buffer) {
  const int fd = ::open(call.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("floor: cannot open " + call.path);
  size_t left = call.bytes;
  while (left > 0) {
    const ssize_t n = ::read(fd, buffer.data(), std::min(left, buffer.size()));
    if (n <= 0) break;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
}

// The same number of bytes, saved as a save does: a temporary file beside the
// target, written, synced, renamed over the target, the folder synced.
void FloorWrite(const FileCall& call, const std::vector<char>& buffer) {
  const std::string folder = FolderOf(call.path);
  const std::string temp = folder + "/floor.tmp";
  const std::string target = folder + "/floor.dat";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Fail("floor: cannot create " + temp);
  size_t left = call.bytes;
  while (left > 0) {
    const ssize_t n = ::write(fd, buffer.data(), std::min(left, buffer.size()));
    if (n <= 0) Fail("floor: cannot write " + temp);
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) Fail("floor: cannot sync " + temp);
  if (::rename(temp.c_str(), target.c_str()) != 0) Fail("floor: cannot rename " + temp);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

double FloorSeconds(const CountingFileSystem& fs, std::vector<char>& buffer) {
  const auto start = Steady::now();
  for (const FileCall& call : fs.reads) FloorRead(call, buffer);
  for (const FileCall& call : fs.writes) FloorWrite(call, buffer);
  return SecondsSince(start);
}

// --- turns with and without keeping files -----------------------------------

struct CacheRow {
  double answered_kept_ms = 0, answered_fresh_ms = 0;
  double quiet_kept_ms = 0, quiet_fresh_ms = 0;  // pool replies that learn nothing
  double atomic_save_ms = 0;                     // ReplaceFileBytes of the file's bytes
  double folder_save_ms = 0;                     // KnowledgeFolder::Save: encoding too
};

// Turns on `phrases` in turn, `count` of them, each timed; the median.
template <typename Check>
double MedianTurnMs(sobesednik::Conversation& conversation, CountingFileSystem& fs,
                    std::initializer_list<const char*> phrases, int count, Check check) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const std::string phrase = Cp(phrases.begin()[static_cast<size_t>(i) % phrases.size()]);
    sobesednik::TurnResult result;
    fs.Reset();
    const auto start = Steady::now();
    const Status s = conversation.RunTurn(phrase, &result);
    times.push_back(SecondsSince(start) * 1e3);
    if (!s.ok()) Fail("turn failed: " + s.message());
    check();
  }
  return Median(times);
}

// Before any learning turn: turns answered from the association file, and
// pool replies that learn nothing, with the folder keeping files and reading
// them afresh at every use, side by side in one run; then the cost of one
// save of the association file.
CacheRow MeasureKeeping(const std::string& root, int turns) {
  CacheRow row;
  CountingFileSystem fs(sobesednik::DefaultFileSystem());
  sobesednik::KnowledgeFolder folder(fs, root);
  SteppingClock clock;
  sobesednik::Conversation conversation(folder, clock);
  const std::string yes = Cp("Да уж."), no = Cp("Ну да.");
  auto answered = [&] {
    const std::string& reply = conversation.memory().current_reply;
    if (reply != yes && reply != no) {
      Fail("a turn was not answered from the association file: " + sobesednik::Cp1251ToUtf8(reply));
    }
    if (!fs.writes.empty()) Fail("an answered turn saved a file");
  };
  auto quiet = [&] {
    if (!fs.writes.empty()) Fail("a turn that should learn nothing saved a file");
  };
  // Two phrases in turn, so that neither is taken for a repeat.
  for (const bool keep : {true, false}) {
    folder.SetCaching(keep);
    // One turn first, so that a kept file has been read.
    MedianTurnMs(conversation, fs, {"интересно."}, 1, answered);
    const double a = MedianTurnMs(conversation, fs, {"вот как.", "интересно."}, turns, answered);
    const double q = MedianTurnMs(conversation, fs, {"понятно.", "ладно."}, turns, quiet);
    (keep ? row.answered_kept_ms : row.answered_fresh_ms) = a;
    (keep ? row.quiet_kept_ms : row.quiet_fresh_ms) = q;
  }
  folder.SetCaching(true);

  // One save of the association file as it is: the atomic write of its bytes
  // alone, and the folder's save, which encodes the lines first.
  sobesednik::LineList lines;
  if (!folder.Load("Base\\Words.Dat", &lines).ok()) Fail("cannot load Words.Dat");
  sobesednik::FileBytes bytes;
  const std::string path = root + "/Base/Words.Dat";
  if (!sobesednik::DefaultFileSystem()
           .ReadFile(path, sobesednik::kKnowledgeFileLimits, &bytes)
           .ok())
    Fail("cannot read " + path);
  std::vector<double> atomic, saves;
  for (int i = 0; i < 5; ++i) {
    auto start = Steady::now();
    if (!sobesednik::DefaultFileSystem().ReplaceFileBytes(path, bytes).ok()) {
      Fail("cannot save " + path);
    }
    atomic.push_back(SecondsSince(start) * 1e3);
    start = Steady::now();
    if (!folder.Save("Base\\Words.Dat", lines).ok()) Fail("cannot save Words.Dat");
    saves.push_back(SecondsSince(start) * 1e3);
  }
  row.atomic_save_ms = Median(atomic);
  row.folder_save_ms = Median(saves);
  return row;
}

// --- one size -------------------------------------------------------------

struct Row {
  int learned = 0;
  size_t file_bytes = 0;
  double line_bytes = 0;  // mean text of a line
  int turns = 0;
  double turn_ms = 0;
  double floor_ms = 0;
  double read_ms = 0;   // in reads
  double write_ms = 0;  // in ReplaceFileBytes
  size_t read_bytes = 0;
  size_t written_bytes = 0;
  size_t reads = 0;
  size_t writes = 0;
  long peak_kb = 0;
  // The million row only: a plain read of Words.Dat, and the start-up plus a
  // full walk in fresh child processes (medians; the highest peak).
  double plain_read_ms = 0;
  double startup_walk_ms = 0;
  double startup_peak_bytes = 0;
  double startup_base_bytes = 0;  // the child's resident size when it began
  // The same start-up and turn by the program itself, and its exit.
  double program_ms = 0;
  double program_peak_bytes = 0;
};

long PeakResidentKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The resident size of this process now and its high-water mark, from
// /proc/self/status: those of this program image alone, which a process
// started afresh does not inherit.
double StatusBytes(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long kb = 0;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, field, length) == 0) kb = std::atol(line + length);
  }
  std::fclose(status);
  return static_cast<double>(kb) * 1024;
}
double ResidentBytesNow() { return StatusBytes("VmRSS:"); }
double PeakResidentBytes() { return StatusBytes("VmHWM:"); }

// Runs this benchmark afresh (exec of its own file) with `args`, so that the
// run's memory is its own; returns what it wrote, or nothing on failure.
std::optional<std::string> RunAfresh(std::vector<std::string> args) {
  return bench::RunInChild([&] {
    std::vector<char*> argv;
    static char self[] = "/proc/self/exe";
    argv.push_back(self);
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(self, argv.data());
    ::_exit(127);
  });
}

struct StartupFigures {
  double seconds, peak_bytes, base_bytes;
};

// The program's start: the folder and the conversation made, the window's
// creation load and the start-up load, then one turn on a topic phrase that
// walks every key of the association file, finds none and learns nothing.
// Run as `turn_bench --startup-walk ROOT`; writes its figures.
int StartupWalkProcess(const std::string& root) {
  StartupFigures figures{};
  figures.base_bytes = ResidentBytesNow();
  const auto start = Steady::now();
  sobesednik::KnowledgeFolder folder(sobesednik::DefaultFileSystem(), root);
  SteppingClock clock;
  sobesednik::Conversation conversation(folder, clock);
  int learned_figure = 0;
  sobesednik::TurnResult result;
  if (!conversation.Open().ok() || !conversation.StartupLoad(&learned_figure).ok() ||
      !conversation.RunTurn(Cp("хочу кушать"), &result).ok() ||
      !conversation.memory().current_reply.empty()) {
    return 1;
  }
  figures.seconds = SecondsSince(start);
  figures.peak_bytes = PeakResidentBytes();
  return ::write(STDOUT_FILENO, &figures, sizeof figures) == sizeof figures ? 0 : 1;
}

// The median time of a plain read() of the whole file through one buffer.
double PlainReadMs(const std::string& path, size_t size) {
  std::vector<char> buffer(kFloorChunk);
  std::vector<double> times;
  for (int i = 0; i < 7; ++i) {
    const auto start = Steady::now();
    FloorRead({path, size}, buffer);
    times.push_back(SecondsSince(start) * 1e3);
  }
  return Median(times);
}

// The start-up plus a full walk, each time in a process started afresh.
void MeasureStartupWalk(const std::string& root, Row* row) {
  std::vector<double> times;
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::string> output = RunAfresh({"--startup-walk", root});
    StartupFigures figures{};
    if (!output || output->size() != sizeof figures) Fail("the start-up and walk failed");
    std::memcpy(&figures, output->data(), sizeof figures);
    times.push_back(figures.seconds * 1e3);
    row->startup_peak_bytes = std::max(row->startup_peak_bytes, figures.peak_bytes);
    row->startup_base_bytes = figures.base_bytes;
  }
  row->startup_walk_ms = Median(times);
}

// The program itself as a user starts it in a terminal: `sobesednik --console
// --data ROOT` given the topic phrase on standard input, then the input's
// end, at which it writes its log block and exits. Its wall time from its
// start to its exit and its peak memory; false when it could not be run or
// failed.
bool RunProgram(const std::string& root, double* ms, double* peak_bytes) {
  int input[2];
  if (::pipe2(input, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = SOBESEDNIK_BINARY, console = "--console", data = "--data", folder = root;
  char* argv[] = {program.data(), console.data(), data.data(), folder.data(), nullptr};
  const auto start = Steady::now();
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  const std::string phrase = "хочу кушать\n";
  const bool written = spawned == 0 && ::write(input[1], phrase.data(), phrase.size()) ==
                                           static_cast<ssize_t>(phrase.size());
  ::close(input[1]);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return false;
  *ms = SecondsSince(start) * 1e3;
  *peak_bytes = static_cast<double>(usage.ru_maxrss) * 1024;
  return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void MeasureProgram(const std::string& root, Row* row) {
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    double ms = 0, peak = 0;
    if (!RunProgram(root, &ms, &peak)) Fail("the program failed on " + root);
    times.push_back(ms);
    row->program_peak_bytes = std::max(row->program_peak_bytes, peak);
  }
  row->program_ms = Median(times);
}

Row Measure(const std::string& root, int learned, int turns, CacheRow* keeping) {
  Row row;
  row.line_bytes = BuildFolderApart(root, learned);
  row.learned = learned;
  row.turns = turns;
  if (learned >= kMillion) {
    struct stat words {};
    if (::stat((root + "/Base/Words.Dat").c_str(), &words) != 0) Fail("no Words.Dat in " + root);
    row.plain_read_ms = PlainReadMs(root + "/Base/Words.Dat", static_cast<size_t>(words.st_size));
    MeasureStartupWalk(root, &row);
    MeasureProgram(root, &row);
  }
  *keeping = MeasureKeeping(root, turns);
  struct stat st {};
  if (::stat((root + "/Base/Words.Dat").c_str(), &st) != 0) Fail("no Words.Dat in " + root);
  row.file_bytes = static_cast<size_t>(st.st_size);

  CountingFileSystem fs(sobesednik::DefaultFileSystem());
  sobesednik::KnowledgeFolder folder(fs, root);
  SteppingClock clock;
  sobesednik::Conversation conversation(folder, clock);
  std::vector<char> buffer(kFloorChunk, 'x');

  auto turn = [&](int number) {
    const std::string phrase = Cp("фраза номер ") + std::to_string(number);
    sobesednik::TurnResult result;
    fs.Reset();
    const auto start = Steady::now();
    const Status s = conversation.RunTurn(phrase, &result);
    const double seconds = SecondsSince(start);
    if (!s.ok()) Fail("turn failed: " + s.message());
    return seconds;
  };

  // The warm-up turn gives the program its first reply; nothing is learned
  // from a phrase before that.
  turn(0);

  std::vector<double> turn_s, floor_s, read_s, write_s;
  for (int i = 1; i <= turns; ++i) {
    turn_s.push_back(turn(i));
    const bool learned_association =
        std::any_of(fs.writes.begin(), fs.writes.end(),
                    [](const FileCall& w) { return EndsWith(w.path, "/Words.Dat"); });
    if (!learned_association) Fail("a turn did not reach association learning");
    read_s.push_back(fs.read_seconds);
    write_s.push_back(fs.write_seconds);
    row.reads = fs.reads.size();
    row.writes = fs.writes.size();
    row.read_bytes = 0;
    row.written_bytes = 0;
    for (const FileCall& r : fs.reads) row.read_bytes += r.bytes;
    for (const FileCall& w : fs.writes) row.written_bytes += w.bytes;
    floor_s.push_back(FloorSeconds(fs, buffer));
  }
  row.turn_ms = Median(turn_s) * 1e3;
  row.floor_ms = Median(floor_s) * 1e3;
  row.read_ms = Median(read_s) * 1e3;
  row.write_ms = Median(write_s) * 1e3;
  row.peak_kb = PeakResidentKb();
  return row;
}

// --- output ---------------------------------------------------------------

std::string Grouped(size_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Megabytes(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  return text;
}

void PrintTable(const std::vector<Row>& rows, const std::vector<CacheRow>& keeping,
                const std::string& where) {
  std::printf("One reply turn that learns an association, on the real file system\n");
  std::printf("(%s). Words.Dat is generated and written as RTF, the form the\n", where.c_str());
  std::printf("program saves it in; the other Base files are small CP1251 text.\n");
  std::printf("Medians over %d turns a row (%d at a million lines), after one warm-up turn.\n",
              kTurns, kMillionTurns);
  std::printf("Floor: plain read()\n");
  std::printf("of the bytes the turn read, plus write + fsync + rename + folder fsync of\n");
  std::printf("the bytes it wrote, once per save, with the same sizes.\n\n");

  std::printf(
      "| learned lines | text a line | Words.Dat on disk | turn | floor | turn/floor | read a turn "
      "| written a turn | peak RSS |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const Row& r : rows) {
    const double peak = static_cast<double>(r.peak_kb) * 1024;
    std::printf(
        "| %s | %.0f B | %s B | %.1f ms | %.1f ms | %.2f | %s, %zu reads | %s, %zu saves | %s = "
        "%.1f x file |\n",
        Grouped(static_cast<size_t>(r.learned)).c_str(), r.line_bytes,
        Grouped(r.file_bytes).c_str(), r.turn_ms, r.floor_ms, r.turn_ms / r.floor_ms,
        Megabytes(static_cast<double>(r.read_bytes)).c_str(), r.reads,
        Megabytes(static_cast<double>(r.written_bytes)).c_str(), r.writes, Megabytes(peak).c_str(),
        peak / static_cast<double>(r.file_bytes));
  }

  std::printf("\nWhere the turn's time goes (medians):\n\n");
  std::printf(
      "| learned lines | in reads | in the saves (encoding as it is written included) | the "
      "rest (decode, split, scan) |\n");
  std::printf("|---:|---:|---:|---:|\n");
  for (const Row& r : rows) {
    std::printf("| %s | %.1f ms | %.1f ms | %.1f ms |\n",
                Grouped(static_cast<size_t>(r.learned)).c_str(), r.read_ms, r.write_ms,
                r.turn_ms - r.read_ms - r.write_ms);
  }
  std::printf("\nPeak RSS: the process's high-water mark (getrusage) once the row is done;\n");
  std::printf("the files are generated in a child process and do not count in it.\n");

  std::printf("\nTurns that change nothing, with the folder keeping loaded files (kept) and\n");
  std::printf("reading them afresh at every use (fresh), in one run; medians:\n\n");
  std::printf(
      "| learned lines | answered from Words.Dat: kept / fresh | ratio | pool reply, nothing "
      "learned: kept / fresh | ratio |\n");
  std::printf("|---:|---:|---:|---:|---:|\n");
  for (size_t i = 0; i < rows.size(); ++i) {
    const CacheRow& k = keeping[i];
    std::printf("| %s | %.2f / %.1f ms | %.0f x | %.2f / %.1f ms | %.0f x |\n",
                Grouped(static_cast<size_t>(rows[i].learned)).c_str(), k.answered_kept_ms,
                k.answered_fresh_ms, k.answered_fresh_ms / k.answered_kept_ms, k.quiet_kept_ms,
                k.quiet_fresh_ms, k.quiet_fresh_ms / k.quiet_kept_ms);
  }

  std::printf("\nThe learning turn beside one save of the association file: the atomic write\n");
  std::printf("of its bytes alone, and the folder's save, which encodes its lines first:\n\n");
  std::printf(
      "| learned lines | learning turn | one atomic write | turn / write | one folder save | "
      "turn / save |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|\n");
  for (size_t i = 0; i < rows.size(); ++i) {
    const CacheRow& k = keeping[i];
    std::printf("| %s | %.1f ms | %.1f ms | %.2f | %.1f ms | %.2f |\n",
                Grouped(static_cast<size_t>(rows[i].learned)).c_str(), rows[i].turn_ms,
                k.atomic_save_ms, rows[i].turn_ms / k.atomic_save_ms, k.folder_save_ms,
                rows[i].turn_ms / k.folder_save_ms);
  }
}

// --- degenerate files -------------------------------------------------------

struct DegenerateRow {
  std::string what;
  size_t bytes = 0;
  double peak_bytes = 0;
  double base_bytes = 0;
  std::string outcome;  // "read", or the reason it was refused
};

struct StatsFigures {
  double peak_bytes, base_bytes;
  int code;
  char reason[160];
};

// `stats` on the folder at `root`, run as `turn_bench --stats ROOT`; writes
// its figures and what it said of the pause pool.
int StatsProcess(const std::string& root) {
  StatsFigures figures{};
  figures.base_bytes = ResidentBytesNow();
  std::string errors;
  sobesednik::CommandIo io{.fs = sobesednik::DefaultFileSystem(),
                           .read_input = nullptr,
                           .out = [](std::string_view) {},
                           .err = [&errors](std::string_view text) { errors += text; },
                           .progress = nullptr,
                           .err_is_terminal = false,
                           .stop_requested = nullptr,
                           .handle_interrupts = false,
                           .choose_folder = nullptr};
  figures.code = sobesednik::RunCommand("stats", {"--data", root}, io);
  figures.peak_bytes = PeakResidentBytes();
  const size_t cause = errors.find("Pause.Dat");
  const std::string said = cause == std::string::npos ? "" : errors.substr(cause);
  std::snprintf(figures.reason, sizeof figures.reason, "%s",
                said.substr(0, said.find('\n')).c_str());
  return ::write(STDOUT_FILENO, &figures, sizeof figures) == sizeof figures ? 0 : 1;
}

// `stats` over a folder whose pause pool holds `size` bytes made by `make`,
// in a process started afresh: its peak memory and what it said.
DegenerateRow MeasureStats(const std::string& root, const std::string& what, size_t size,
                           const std::function<std::string()>& make) {
  WriteBytes(root + "/Base/Pause.Dat", make());
  DegenerateRow row;
  row.what = what;
  row.bytes = size;
  StatsFigures figures{};
  const std::optional<std::string> output = RunAfresh({"--stats", root});
  if (!output || output->size() != sizeof figures) Fail("stats did not run on " + what);
  std::memcpy(&figures, output->data(), sizeof figures);
  row.peak_bytes = figures.peak_bytes;
  row.base_bytes = figures.base_bytes;
  row.outcome = figures.code == 0 ? "read" : std::string("refused: ") + figures.reason;
  return row;
}

std::vector<DegenerateRow> MeasureDegenerate(const std::string& root) {
  BuildFolderApart(root, 100);
  constexpr size_t k16MiB = size_t{16} << 20;
  std::vector<DegenerateRow> rows;
  rows.push_back(MeasureStats(root, "16 MiB of empty lines (LF)", k16MiB,
                              [] { return std::string(k16MiB, '\n'); }));
  rows.push_back(MeasureStats(root, "16 MiB of empty lines (CR LF)", k16MiB, [] {
    std::string text;
    for (size_t i = 0; i < k16MiB / 2; ++i) text += "\r\n";
    return text;
  }));
  rows.push_back(
      MeasureStats(root, "one line of 16 MiB", k16MiB, [] { return std::string(k16MiB, 'x'); }));
  rows.push_back(MeasureStats(root, "16 MiB of RTF, nothing but \\par, no line break", k16MiB, [] {
    std::string rtf = "{\\rtf1 ";
    while (rtf.size() + 6 <= k16MiB) rtf += "\\par ";
    rtf.resize(k16MiB - 1, ' ');
    return rtf + "}";
  }));
  // Decoded as it is read: empty paragraphs as the program writes them, and
  // the densest lines RTF can give, a backslash before each line break.
  rows.push_back(MeasureStats(root, "16 MiB of RTF, nothing but \\par and CR LF", k16MiB, [] {
    std::string rtf = "{\\rtf1 ";
    while (rtf.size() + 7 <= k16MiB) rtf += "\\par\r\n";
    rtf.resize(k16MiB - 1, ' ');
    return rtf + "}";
  }));
  rows.push_back(MeasureStats(root, "16 MiB of RTF, nothing but \\ and LF", k16MiB, [] {
    std::string rtf = "{\\rtf1 ";
    while (rtf.size() + 3 <= k16MiB) rtf += "\\\n";
    rtf.resize(k16MiB - 1, ' ');
    return rtf + "}";
  }));
  rows.push_back(MeasureStats(root, "64 MiB of empty lines (LF)", 4 * k16MiB,
                              [] { return std::string(4 * k16MiB, '\n'); }));
  return rows;
}

void PrintMillion(const Row& r, const CacheRow& k, const std::vector<DegenerateRow>& degenerate) {
  const double file = static_cast<double>(r.file_bytes);
  std::printf("\nA million learned lines, side by side in one run (Words.Dat %s):\n\n",
              Megabytes(file).c_str());
  std::printf("| | measured | against | ratio | goal |\n|---|---:|---:|---:|---:|\n");
  std::printf(
      "| start-up plus a walk of every key | %.0f ms | plain read %.1f ms | %.1f x | <= 12 x |\n",
      r.startup_walk_ms, r.plain_read_ms, r.startup_walk_ms / r.plain_read_ms);
  std::printf("| peak memory of that run | %s (%s at its start) | the file | %.2f x | <= 1.3 x |\n",
              Megabytes(r.startup_peak_bytes).c_str(), Megabytes(r.startup_base_bytes).c_str(),
              r.startup_peak_bytes / file);
  std::printf(
      "| the program itself: started, the turn, its exit | %.0f ms | plain read %.1f ms | %.1f x "
      "| <= 12 x |\n",
      r.program_ms, r.plain_read_ms, r.program_ms / r.plain_read_ms);
  std::printf("| peak memory of the program | %s | the file | %.2f x | <= 1.3 x |\n",
              Megabytes(r.program_peak_bytes).c_str(), r.program_peak_bytes / file);
  std::printf("| a learning turn | %.0f ms | one atomic save %.0f ms | %.2f x | <= 1.5 x |\n",
              r.turn_ms, k.atomic_save_ms, r.turn_ms / k.atomic_save_ms);
  std::printf("\n`stats` over a pause pool of degenerate shape (each in a process started\n");
  std::printf("afresh; in brackets its resident size as it began):\n\n");
  std::printf(
      "| Pause.Dat | peak memory (start) | 3 x file + 64 MB | outcome |\n|---|---:|---:|---|\n");
  for (const DegenerateRow& d : degenerate) {
    std::printf("| %s | %s (%s) | %s | %s |\n", d.what.c_str(), Megabytes(d.peak_bytes).c_str(),
                Megabytes(d.base_bytes).c_str(),
                Megabytes(3.0 * static_cast<double>(d.bytes) + 64e6).c_str(), d.outcome.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--startup-walk") {
    return StartupWalkProcess(argv[2]);
  }
  if (argc == 3 && std::string_view(argv[1]) == "--stats") return StatsProcess(argv[2]);
  if (argc == 3 && std::string_view(argv[1]) == "--make-folder") {
    BuildFolderApart(argv[2], kMillion);
    return 0;
  }
  std::string parent = "/tmp";
  bool million = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--million") {
      million = true;
    } else {
      parent = argv[i];
    }
  }
  std::string pattern = parent + "/turn_bench.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot create a folder in " + parent);
  const std::string top = pattern;

  std::vector<DegenerateRow> degenerate;
  if (million) {
    const std::string root = top + "/degenerate";
    degenerate = MeasureDegenerate(root);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::vector<int> counts(std::begin(kLineCounts), std::end(kLineCounts));
  if (million) counts.push_back(kMillion);
  std::vector<Row> rows;
  std::vector<CacheRow> keeping;
  for (const int learned : counts) {
    const std::string root = top + "/" + std::to_string(learned);
    keeping.emplace_back();
    rows.push_back(
        Measure(root, learned, learned >= kMillion ? kMillionTurns : kTurns, &keeping.back()));
    // Each row's files go before the next row is built.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  PrintTable(rows, keeping, top);
  if (million) PrintMillion(rows.back(), keeping.back(), degenerate);

  std::error_code ignored;
  std::filesystem::remove_all(top, ignored);
  return 0;
}
