// `sobesednik learn FILE...`: reads every text through first, then learns
// them in batches while they are made into phrases, with a progress line on a
// terminal and a summary at the end.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <system_error>
#include <thread>

#include "commands/command_list.h"
#include "commands/data_folder.h"
#include "commands/dialogue_text.h"
#include "commands/heap_reserve.h"
#include "commands/interrupt_guard.h"
#include "commands/learner.h"
#include "commands/progress_bar.h"
#include "engine/texts.h"
#include "knowledge/knowledge_folder.h"
#include "knowledge/standard_streams.h"

namespace sobesednik {
namespace {

// Reads all of standard input; false on a read error.
bool ReadAll(int fd, FileBytes* bytes) {
  char buffer[65536];
  for (;;) {
    const long n = ReadStandardStream(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes->Append({buffer, static_cast<size_t>(n)});
  }
}

// The bytes the files `paths` hold together, those that cannot be had (and
// standard input, "-") counted as none; at most 1 GiB.
size_t SizeOf(FileSystem& fs, const std::vector<std::string>& paths) {
  uint64_t total = 0;
  for (const std::string& path : paths) {
    FileStat stat;
    if (path != "-" && fs.Stat(path, &stat).ok() && stat.kind == FileKind::kRegular) {
      total += stat.size();
    }
  }
  return static_cast<size_t>(std::min<uint64_t>(total, uint64_t{1} << 30));
}

int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string Summary(int64_t lines_read, const LearnCounts& counts) {
  return "learn: " + std::to_string(lines_read) +
         " lines read; phrases added: " + std::to_string(counts.question_pool_added) + " to W1, " +
         std::to_string(counts.statement_pool_added) + " to W2; " +
         std::to_string(counts.keys_added) + " keys added; " +
         std::to_string(counts.answers_added) + " answers added\n";
}

}  // namespace

int RunLearn(const CommandArguments& args, CommandIo& io) {
  if (args.operands.empty()) return UsageError(io, "learn", "no FILE given");
  if (std::count(args.operands.begin(), args.operands.end(), "-") > 1) {
    return UsageError(io, "learn", "standard input (-) can be read only once");
  }

  // What the texts teach stays in memory to the end, and so do the files
  // learned into: room for all of it, in huge pages.
  ReserveHeap(6 * SizeOf(io.fs, args.operands) + (16 << 20));

  // Standard input can be read only once: it is read whole now. Files are
  // read as they are made into phrases.
  std::vector<TextToLearn> texts;
  for (const std::string& file : args.operands) {
    TextToLearn& text = texts.emplace_back();
    text.name = file == "-" ? "(standard input)" : file;
    if (file != "-") {
      text.path = file;
    } else if (!ReadAll(io.in_fd, &text.bytes)) {
      io.err("Cannot open file " + text.name + "\n");
      return kExitFailure;
    }
  }
  // Held back before any thread starts, so that every thread holds Ctrl+C
  // back and it waits for the end of a batch.
  std::optional<InterruptGuard> guard;
  if (io.handle_interrupts) guard.emplace();
  // The texts are made into phrases on a thread of their own while the
  // phrases made so far are learned.
  PhraseList phrases;
  Status made = Status::Ok();  // read once the maker has ended
  std::jthread maker;
  try {
    maker = std::jthread([&] { made = MakePhrases(io.fs, texts, &phrases); });
  } catch (const std::system_error&) {
    made = MakePhrases(io.fs, texts, &phrases);  // no thread to be had: made, then learned
  }
  // The first phrase comes once every text has been read through, so that
  // a text that cannot be read changes nothing.
  if (!phrases.WaitFor(0)) {
    if (maker.joinable()) maker.join();
    if (!made.ok()) {
      io.err(made.message() + "\n");
      return kExitFailure;
    }
  }
  const int64_t start = SteadyMilliseconds();
  LearnOptions options;
  options.now_ms = SteadyMilliseconds;
  options.stop_requested = [&] {
    return (guard && guard->Requested()) || (io.stop_requested && io.stop_requested());
  };
  if (io.err_is_terminal) {
    options.after_batch = [&](const LearnCounts& counts, int64_t total) {
      io.err(ProgressLine(counts.phrases_learned, total, SteadyMilliseconds() - start));
    };
  }

  std::string root;
  if (Status s = CommandDataFolder(io, args.Value("--data"), &root); !s.ok()) {
    phrases.Abandon();
    return Failure(io, s);
  }
  const KnowledgeFolder folder(io.fs, root);
  ReserveHeap(
      2 * SizeOf(io.fs, {folder.Resolve(texts::kWordsFile), folder.Resolve(texts::kQuestionPool),
                         folder.Resolve(texts::kStatementPool)}));
  LearnCounts counts;
  bool stopped = false;
  const Status status = LearnPhrases(folder, phrases, options, &counts, &stopped);
  // Stopped or failed with phrases still to make: the maker ends soon.
  phrases.Abandon();
  if (maker.joinable()) maker.join();
  if (io.err_is_terminal) io.err(ClearProgressLine());
  io.out(Summary(static_cast<int64_t>(phrases.WaitForAll()), counts));
  if (!status.ok()) return Failure(io, status);
  if (!made.ok()) {
    // A text that could be read once and not again: what was learned of it
    // before is kept.
    io.err(made.message() + "\n");
    return kExitFailure;
  }
  if (stopped) {
    io.err("learn: stopped by Ctrl+C; what was learned so far is saved\n");
    return kExitInterrupted;
  }
  return kExitOk;
}

}  // namespace sobesednik
