// long_run_bench: what a long run costs: the exit of a copy whose dialogue
// log has grown large, and the memory of a copy after a million replies.
//
// The exit: a copy of the project's Base folder (a fresh temporary folder,
// removed at the end) gets a dialogue log of about 500 MB, written as RTF as
// the program writes it; a child process then runs a few reply turns and the
// exit log, on the real file system, and reports the exit's wall time and its
// own peak memory.
//
// The memory: a child process runs one copy in the Cpu\Cpu mode answering its
// own replies through the exchange file, as two copies talking at the
// shortest interval do, and reports its peak memory after 1,000 replies and
// after a million. Its files live in memory here (a real disk would make a
// million turns take hours), apart from the dated logs the dialogue log
// hands on, whose bytes are counted and dropped, as a disk would keep them
// out of the copy's memory.
//
// The table it prints goes into docs/PERFORMANCE.md. Figures only: nothing here
// passes or fails on time.
//
//   long_run_bench [log MB] [replies]     (defaults: 500, 1000000)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/starter_copy.h"
#include "engine/clock.h"
#include "engine/conversation.h"
#include "exchange/exchange_file.h"
#include "knowledge/knowledge_folder.h"
#include "platform/file_system.h"
#include "text/cp1251.h"
#include "text/rtf_writer.h"

namespace {

using bench::Fail;
using sobesednik::Status;
using Steady = std::chrono::steady_clock;

void Check(const Status& status, const char* what) {
  if (!status.ok()) Fail(std::string(what) + ": " + sobesednik::Cp1251ToUtf8(status.message()));
}

double MegabytesOfPeakMemory() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A clock that moves on a little at every reading, so runs repeat.
class SteppingClock final : public sobesednik::Clock {
 public:
  uint32_t UtcMillisecondsOfDay() override {
    now_ms_ = (now_ms_ + 7) % sobesednik::kMillisecondsPerDay;
    return now_ms_;
  }
  std::string LocalDateText() override { return "15.12.2026"; }
  std::string LocalTimeText() override { return "12:00:00"; }
  std::string LocalIsoDate() override { return "2026-12-15"; }
  // The steady time moves on a little at every reading; nothing sleeps.
  std::chrono::milliseconds SteadyNow() override { return steady_ += std::chrono::milliseconds(7); }
  void SleepFor(std::chrono::milliseconds duration) override { steady_ += duration; }

 private:
  uint32_t now_ms_ = 0;
  std::chrono::milliseconds steady_{0};
};

// --- the exit with a large log --------------------------------------------

// Writes a dialogue log of about `megabytes` MB of RTF: blocks of transcript
// lines, as the exit log writes them. Runs in a child, so that its memory
// does not count in the figures.
void WriteLargeLog(const std::string& path, size_t megabytes) {
  std::vector<std::string> lines;
  const std::string user = sobesednik::Utf8ToCp1251("User: Привет, как дела? Что нового у тебя?");
  const std::string cpu =
      sobesednik::Utf8ToCp1251("Cpu: Потихоньку. А у тебя? Расскажи что-нибудь интересное.");
  size_t text_bytes = 0;
  // The RTF escapes of Cyrillic letters take about three bytes a letter.
  const size_t target = megabytes * 1000 * 1000 / 3;
  for (int block = 0; text_bytes < target; ++block) {
    lines.emplace_back(std::string(80, '-'));
    lines.emplace_back(sobesednik::Utf8ToCp1251("Дата: 14.12.2026   |   Время: 12:00:00"));
    for (int i = 0; i < 200; ++i) {
      lines.push_back(user);
      lines.push_back(cpu);
      text_bytes += user.size() + cpu.size();
    }
    lines.emplace_back(std::string(53, '='));
  }
  const std::string rtf = sobesednik::EncodeRtf(lines);
  std::ofstream out(path, std::ios::binary);
  out.write(rtf.data(), static_cast<std::streamsize>(rtf.size()));
  if (!out) Fail("cannot write " + path);
}

void MeasureExit(size_t log_megabytes) {
  const std::string root = bench::CopyStarterKnowledge();
  const std::string log_path = root + "/Base/Log.Dornel";
  if (!bench::RunInChild([&] { WriteLargeLog(log_path, log_megabytes); }))
    Fail("cannot write the large log");
  std::error_code ignored;
  const double log_mb = static_cast<double>(std::filesystem::file_size(log_path, ignored)) / 1e6;

  const std::optional<std::string> figures = bench::RunInChild([&] {
    sobesednik::KnowledgeFolder folder(sobesednik::DefaultFileSystem(), root);
    SteppingClock clock;
    sobesednik::Conversation copy(folder, clock);
    Check(copy.Open(), "create");
    sobesednik::TurnResult result;
    for (const char* phrase : {"привет", "как дела?", "что делаешь"})
      Check(copy.RunTurn(sobesednik::Utf8ToCp1251(phrase), &result), "reply turn");
    const double before_mb = MegabytesOfPeakMemory();
    const Steady::time_point start = Steady::now();
    Check(copy.AppendExitLog(), "exit log");
    const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    std::printf("%.3f %.1f %.1f\n", seconds, before_mb, MegabytesOfPeakMemory());
  });
  if (!figures) Fail("the exit failed");
  double seconds = 0, before_mb = 0, peak_mb = 0;
  if (std::sscanf(figures->c_str(), "%lf %lf %lf", &seconds, &before_mb, &peak_mb) != 3)
    Fail("the exit gave no figures");
  std::vector<std::string> names;
  std::string listing;
  Check(sobesednik::DefaultFileSystem().ListFolder(root + "/Base", &names), "list Base");
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (name.starts_with("Log")) {
      listing += " " + name + " " +
                 std::to_string(std::filesystem::file_size(root + "/Base/" + name, ignored)) +
                 " B;";
    }
  }
  std::printf("exit with a %.0f MB Log.Dornel: %.2f s, peak memory %.1f MB (%.1f MB before it)\n",
              log_mb, seconds, peak_mb, before_mb);
  std::printf("  logs afterwards:%s\n", listing.c_str());
  bench::RemoveStarterCopy();
}

// --- the memory of a long run ---------------------------------------------

// A file kept in memory, read from its start. The file stays as it is
// while it is read.
class KeptFileReader final : public sobesednik::FileReader {
 public:
  explicit KeptFileReader(const std::string& bytes) : bytes_(bytes) {}
  Status Read(std::span<char> buffer, size_t* got) override {
    *got = std::min(buffer.size(), bytes_.size() - at_);
    std::copy_n(bytes_.data() + at_, *got, buffer.data());
    at_ += *got;
    return Status::Ok();
  }
  uint64_t SizeAtOpen() const override { return bytes_.size(); }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

// Files in memory. The dated logs that the dialogue log is renamed to are
// counted and dropped.
class MemoryFileSystem final : public sobesednik::FileSystem {
 public:
  std::map<std::string, std::string> files;
  size_t dropped_log_bytes = 0;
  std::map<std::string, size_t> dropped;  // the dated logs and their sizes

  Status ReadFile(const std::string& path, const sobesednik::ReadLimits&,
                  sobesednik::FileBytes* contents) override {
    auto it = files.find(path);
    if (it == files.end()) return Status::IoError("no file " + path);
    contents->Assign(it->second);
    return Status::Ok();
  }
  Status OpenToRead(const std::string& path, const sobesednik::ReadLimits&,
                    std::unique_ptr<sobesednik::FileReader>* reader) override {
    auto it = files.find(path);
    if (it == files.end()) return Status::IoError("no file " + path);
    *reader = std::make_unique<KeptFileReader>(it->second);
    return Status::Ok();
  }
  Status ReplaceFileBytes(const std::string& path, std::string_view contents) override {
    files[path].assign(contents);
    versions_[path] = ++last_version_;
    return Status::Ok();
  }
  // Every write is a new file, as a rename into place makes it.
  Status Stat(const std::string& path, sobesednik::FileStat* stat) override {
    stat->kind = sobesednik::FileKind::kRegular;
    if (auto gone = dropped.find(path); gone != dropped.end()) {
      stat->identity = {1, std::hash<std::string>()(path), gone->second, 0, 0};
      return Status::Ok();
    }
    auto it = files.find(path);
    if (it == files.end()) {
      // Any other path is a folder, the one the files live in.
      stat->kind = sobesednik::FileKind::kFolder;
      stat->identity = {1, std::hash<std::string>()(path), 0, 0, 0};
      return Status::Ok();
    }
    const int64_t version = static_cast<int64_t>(versions_[path]);
    stat->identity = {1, versions_[path], it->second.size(), version, version};
    return Status::Ok();
  }
  Status RemoveFile(const std::string& path) override {
    files.erase(path);
    return Status::Ok();
  }
  Status RemoveFolder(const std::string&) override { return Status::Ok(); }
  Status CreateFolder(const std::string&) override { return Status::Ok(); }
  Status ListFolder(const std::string& path, std::vector<std::string>* names) override {
    names->clear();
    const std::string prefix = path + "/";
    const auto collect = [&](const std::string& p) {
      if (!p.starts_with(prefix)) return;
      const std::string rest = p.substr(prefix.size());
      names->push_back(rest.substr(0, rest.find('/')));
    };
    for (const auto& [p, _] : files) collect(p);
    for (const auto& [p, _] : dropped) collect(p);
    std::sort(names->begin(), names->end());
    names->erase(std::unique(names->begin(), names->end()), names->end());
    return Status::Ok();
  }
  Status Rename(const std::string& from, const std::string& to) override {
    auto it = files.find(from);
    if (it == files.end() || files.count(to) != 0 || dropped.count(to) != 0)
      return Status::IoError("cannot rename " + from);
    // Handed on to disk, out of this copy's memory.
    dropped_log_bytes += it->second.size();
    dropped[to] = it->second.size();
    files.erase(it);
    return Status::Ok();
  }
  Status LockFolder(const std::string&, std::chrono::milliseconds,
                    std::unique_ptr<sobesednik::FileLock>* lock) override {
    *lock = std::make_unique<sobesednik::FileLock>();
    return Status::Ok();
  }

 private:
  std::map<std::string, uint64_t> versions_;
  uint64_t last_version_ = 0;
};

void MeasureMemory(long replies) {
  const std::optional<std::string> figures = bench::RunInChild([&] {
    MemoryFileSystem fs;
    for (const auto& entry : std::filesystem::directory_iterator(SOBESEDNIK_BASE_DIR)) {
      std::ifstream in(entry.path(), std::ios::binary);
      fs.files["r/Base/" + entry.path().filename().string()].assign(
          std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs.files["r/" + std::string(sobesednik::kDefaultExchangePath)] =
        sobesednik::Utf8ToCp1251("Привет, как дела?\r\n");
    sobesednik::KnowledgeFolder folder(fs, "r");
    SteppingClock clock;
    sobesednik::Conversation copy(folder, clock);
    copy.SetExchangePath("r/" + std::string(sobesednik::kDefaultExchangePath));
    Check(copy.Open(), "create");
    copy.ChooseCpuCpu();
    const Steady::time_point start = Steady::now();
    double at_thousand = 0;
    long next_figure = 1000;
    for (long i = 1; i <= replies; ++i) {
      Check(copy.ReadExchange(), "read the exchange");
      sobesednik::TurnResult result;
      Check(copy.RunTurn({}, &result), "reply turn");
      if (i == next_figure) {
        // Every power of ten on the way, on standard error as it comes.
        if (i == 1000) at_thousand = MegabytesOfPeakMemory();
        std::fprintf(stderr, "  peak memory after %ld replies: %.1f MB\n", i,
                     MegabytesOfPeakMemory());
        next_figure *= 10;
      }
    }
    const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    size_t file_bytes = 0;
    for (const auto& [path, bytes] : fs.files) {
      file_bytes += bytes.size();
      if (bytes.size() > 1'000'000)
        std::fprintf(stderr, "  %s: %.1f MB\n", path.c_str(),
                     static_cast<double>(bytes.size()) / 1e6);
    }
    std::printf("%.1f %.1f %.1f %zu %zu %d %d\n", at_thousand, MegabytesOfPeakMemory(), seconds,
                file_bytes, fs.dropped_log_bytes, copy.transcript().Count(),
                copy.dialogue_view().Count());
  });
  if (!figures) Fail("the long run failed");
  double at_thousand = 0, at_end = 0, seconds = 0;
  size_t file_bytes = 0, dropped = 0;
  int transcript = 0, view = 0;
  if (std::sscanf(figures->c_str(), "%lf %lf %lf %zu %zu %d %d", &at_thousand, &at_end, &seconds,
                  &file_bytes, &dropped, &transcript, &view) != 7)
    Fail("the long run gave no figures");
  std::printf(
      "headless copy, peak memory: %.1f MB after 1,000 replies, %.1f MB after %ld "
      "(%.0f s, %.1f us a reply)\n",
      at_thousand, at_end, replies, seconds, seconds * 1e6 / static_cast<double>(replies));
  std::printf("  at the end: transcript %d lines, dialogue view %d lines, files in memory %.1f MB",
              transcript, view, static_cast<double>(file_bytes) / 1e6);
  std::printf(", dated logs handed on %.1f MB\n", static_cast<double>(dropped) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  const long log_megabytes = argc > 1 ? std::max(1L, std::atol(argv[1])) : 500;
  const long replies = argc > 2 ? std::max(1000L, std::atol(argv[2])) : 1'000'000;
  MeasureExit(static_cast<size_t>(log_megabytes));
  MeasureMemory(replies);
  return 0;
}
