// turn_bench: the wall time of one reply turn that learns an association,
// beside the least the same disk work could cost.
//
// For association files of 10,000 and 100,000 learned lines it builds a
// knowledge folder on the real file system (a fresh folder under /tmp, or
// under the folder named by the first argument), runs reply turns that go all
// the way to association learning, and times each one. Every file call of the
// turn passes through a counting file system, so the bytes it read and wrote
// are known exactly; the floor of that turn is then timed as a plain read()
// of the same files up to the same sizes, plus one write + fsync + rename +
// folder fsync of the same number of bytes for every save the turn made. The
// table it prints goes into the README. Figures only: nothing here passes or
// fails on time.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/child_process.h"
#include "engine/clock.h"
#include "engine/conversation.h"
#include "engine/phrase.h"
#include "knowledge/cp1251.h"
#include "knowledge/file_system.h"
#include "knowledge/knowledge_folder.h"
#include "knowledge/rtf_writer.h"

namespace {

using sobesednik::FileSystem;
using sobesednik::Status;
using Steady = std::chrono::steady_clock;

constexpr int kLineCounts[] = {10'000, 100'000};
constexpr int kTurns = 15;
// The floor reads and writes through one buffer of this size.
constexpr size_t kFloorChunk = size_t{1} << 20;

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
class CountingFileSystem final : public FileSystem {
 public:
  explicit CountingFileSystem(FileSystem& inner) : inner_(inner) {}

  void Reset() {
    reads.clear();
    writes.clear();
    read_seconds = 0;
    write_seconds = 0;
  }

  Status ReadFile(const std::string& path, std::string* contents) override {
    const auto start = Steady::now();
    Status s = inner_.ReadFile(path, contents);
    read_seconds += SecondsSince(start);
    if (s.ok()) reads.push_back({path, contents->size()});
    return s;
  }

  Status WriteFileAtomically(const std::string& path, std::string_view contents) override {
    const auto start = Steady::now();
    Status s = inner_.WriteFileAtomically(path, contents);
    write_seconds += SecondsSince(start);
    if (s.ok()) writes.push_back({path, contents.size()});
    return s;
  }

  Status ListFolder(const std::string& path, std::vector<std::string>* names) override {
    return inner_.ListFolder(path, names);
  }

  Status FileSize(const std::string& path, uint64_t* size) override {
    return inner_.FileSize(path, size);
  }

  Status RenameNew(const std::string& from, const std::string& to) override {
    return inner_.RenameNew(from, to);
  }

  Status LockFolder(const std::string& path, std::chrono::milliseconds timeout,
                    std::unique_ptr<sobesednik::FileLock>* lock) override {
    return inner_.LockFolder(path, timeout, lock);
  }

  std::vector<FileCall> reads;
  std::vector<FileCall> writes;
  double read_seconds = 0;
  double write_seconds = 0;

 private:
  FileSystem& inner_;
};

// A clock that moves on by a fixed step at every reading, so runs repeat.
class SteppingClock final : public sobesednik::Clock {
 public:
  uint32_t UtcMillisecondsOfDay() override { return now_ms_ += 1237; }
  std::string LocalDateText() override { return "01.01.25"; }
  std::string LocalTimeText() override { return "12:00:00"; }
  std::string LocalIsoDate() override { return "2025-01-01"; }
  uint64_t MonotonicMilliseconds() override { return monotonic_ms_ += 7; }

 private:
  uint32_t now_ms_ = 36'000'000;
  uint64_t monotonic_ms_ = 0;
};

// --- generated knowledge ----------------------------------------------------

std::string Cp(const char* utf8) { return sobesednik::Utf8ToCp1251(utf8); }

// Russian-like words and sentences in CP1251. Every key starts with a letter
// that the benchmark's phrases ("фраза номер 123") never hold, so the step
// matcher can find no generated key in them.
class TextMaker {
 public:
  explicit TextMaker(uint64_t seed)
      : rng_(seed),
        consonants_(Cp("бвгдзклмнпрстхчшжц")),
        vowels_(Cp("аеиоуыяю")),
        key_first_(Cp("бвгджиклпстухцчшщэюя")) {}

  std::string Word(bool key_start) {
    std::string word;
    if (key_start) word += PickFrom(key_first_);
    const int syllables = 1 + Pick(4);
    for (int i = 0; i < syllables; ++i) {
      if (!(key_start && i == 0)) word += PickFrom(consonants_);
      word += PickFrom(vowels_);
    }
    if (Pick(3) == 0) word += PickFrom(consonants_);
    return word;
  }

  // "СЛОВО ДРУГОЕ СЛОВО.^Ответ какой-то.;Ещё ответ.;"
  std::string Line() {
    std::string key;
    const int key_words = 2 + Pick(3);
    for (int i = 0; i < key_words; ++i) {
      if (i > 0) key += ' ';
      key += Word(i == 0);
    }
    std::string line = sobesednik::UpperCased(key) + ".^";
    const int answers = 1 + Pick(3);
    for (int a = 0; a < answers; ++a) {
      std::string answer;
      const int words = 4 + Pick(5);
      for (int i = 0; i < words; ++i) {
        if (i > 0) answer += ' ';
        answer += Word(false);
      }
      sobesednik::CapitaliseFirstLetter(answer);
      const int end = Pick(6);
      answer += end == 0 ? '?' : end == 1 ? '!' : '.';
      line += answer;
      line += ';';
    }
    return line;
  }

 private:
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  char PickFrom(const std::string& letters) {
    return letters[static_cast<size_t>(Pick(static_cast<int>(letters.size())))];
  }

  std::mt19937_64 rng_;
  std::string consonants_;
  std::string vowels_;
  std::string key_first_;
};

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
// file, so a turn after one of them answers that key and saves twice, as a
// turn after a learned phrase does.
constexpr const char* kStatementReplies[] = {"Вот как.", "Интересно."};

// Builds "<root>/Base" with every file of the program. The association file
// holds `learned` lines after its line 0 and is saved as RTF, the form every
// file takes after the program's first learning step.
// Returns the mean size of a line's text in bytes.
double BuildFolder(const std::string& root, int learned) {
  const std::string base = root + "/Base";
  if (::mkdir(root.c_str(), 0755) != 0 || ::mkdir(base.c_str(), 0755) != 0) {
    Fail("cannot create " + base);
  }
  TextMaker maker(0x5EED0000u + static_cast<uint64_t>(learned));
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(learned) + 1);
  for (int i = 0; i <= learned; ++i) lines.push_back(maker.Line());
  // The pool replies sit in the middle of the file as keys with answers.
  for (size_t i = 0; i < std::size(kStatementReplies); ++i) {
    lines[static_cast<size_t>(learned) / 2 + i] =
        sobesednik::UpperCased(Cp(kStatementReplies[i])) + "^" + Cp("Да уж.;Ну да.;");
  }
  WriteBytes(base + "/Words.Dat", sobesednik::EncodeRtf(lines));
  size_t text_bytes = 0;
  for (const std::string& line : lines) text_bytes += line.size();

  WritePlain(base + "/W1.Dat", {"Почему?", "А как ты думаешь?"});
  WritePlain(base + "/W2.Dat", {kStatementReplies[0], kStatementReplies[1]});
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

// --- one size -------------------------------------------------------------

struct Row {
  int learned = 0;
  size_t file_bytes = 0;
  double line_bytes = 0;  // mean text of a line
  int turns = 0;
  double turn_ms = 0;
  double floor_ms = 0;
  double read_ms = 0;   // in ReadFile
  double write_ms = 0;  // in WriteFileAtomically
  size_t read_bytes = 0;
  size_t written_bytes = 0;
  size_t reads = 0;
  size_t writes = 0;
  long peak_kb = 0;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

long PeakResidentKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

Row Measure(const std::string& root, int learned) {
  Row row;
  row.line_bytes = BuildFolderApart(root, learned);
  row.learned = learned;
  row.turns = kTurns;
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
  for (int i = 1; i <= kTurns; ++i) {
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

void PrintTable(const std::vector<Row>& rows, const std::string& where) {
  std::printf("One reply turn that learns an association, on the real file system\n");
  std::printf("(%s). Words.Dat is generated and written as RTF, the form the\n", where.c_str());
  std::printf("program saves it in; the other Base files are small CP1251 text.\n");
  std::printf("Medians over %d turns a row, after one warm-up turn. Floor: plain read()\n", kTurns);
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
      "| learned lines | in ReadFile | in WriteFileAtomically | the rest (decode, split, scan, "
      "encode) |\n");
  std::printf("|---:|---:|---:|---:|\n");
  for (const Row& r : rows) {
    std::printf("| %s | %.1f ms | %.1f ms | %.1f ms |\n",
                Grouped(static_cast<size_t>(r.learned)).c_str(), r.read_ms, r.write_ms,
                r.turn_ms - r.read_ms - r.write_ms);
  }
  std::printf("\nPeak RSS: the process's high-water mark (getrusage) once the row is done;\n");
  std::printf("the files are generated in a child process and do not count in it.\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string parent = argc > 1 ? argv[1] : "/tmp";
  std::string pattern = parent + "/turn_bench.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot create a folder in " + parent);
  const std::string top = pattern;

  std::vector<Row> rows;
  for (const int learned : kLineCounts) {
    rows.push_back(Measure(top + "/" + std::to_string(learned), learned));
  }
  PrintTable(rows, top);

  std::error_code ignored;
  std::filesystem::remove_all(top, ignored);
  return 0;
}
