// `sobesednik learn FILE...`: makes every text into phrases first, then
// learns them in batches, with a progress line on a terminal and a summary at
// the end.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include "commands/command_list.h"
#include "commands/data_folder.h"
#include "commands/interrupt_guard.h"
#include "commands/progress_bar.h"
#include "knowledge/knowledge_folder.h"
#include "knowledge/standard_streams.h"
#include "learning/dialogue_text.h"
#include "learning/learner.h"

namespace sobesednik {
namespace {

// Reads all of standard input; 0, or the error number of a failed read.
int ReadAll(int fd, FileBytes* bytes) {
  char buffer[65536];
  for (;;) {
    const long n = ReadStandardStream(fd, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes->Append({buffer, static_cast<size_t>(n)});
  }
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

  // Standard input can be read only once: it is read whole now. Files are
  // read as they are made into phrases.
  std::vector<TextToLearn> texts;
  for (const std::string& file : args.operands) {
    TextToLearn& text = texts.emplace_back();
    text.name = file == "-" ? "(standard input)" : file;
    if (file != "-") {
      text.path = file;
    } else if (int error = ReadAll(io.in_fd, &text.bytes); error != 0) {
      io.err("Cannot open file " + text.name + ": " + std::strerror(error) + "\n");
      return kExitFailure;
    }
  }
  // Ctrl+C from here on waits for the end of a batch.
  std::optional<InterruptGuard> guard;
  if (io.handle_interrupts) guard.emplace();
  // Every text is made into phrases before anything is learned, so that a
  // text that cannot be read changes nothing.
  PhraseList phrases;
  if (Status s = MakePhrases(io.fs, texts, &phrases); !s.ok()) {
    // The names are the system's, in UTF-8 already.
    io.err(s.MessageWithReason() + "\n");
    return kExitFailure;
  }
  const int64_t start = SteadyMilliseconds();
  LearnOptions options;
  options.now_ms = SteadyMilliseconds;
  options.stop_requested = [&] {
    return (guard && guard->Requested()) || (io.stop_requested && io.stop_requested());
  };
  if (io.err_is_terminal) {
    options.after_batch = [&](const LearnCounts& counts, int64_t total) {
      io.progress(ProgressLine(counts.phrases_learned, total, SteadyMilliseconds() - start));
    };
  }

  std::string root;
  if (Status s = CommandDataFolder(io, args.Value("--data"), &root); !s.ok()) {
    return Failure(io, s);
  }
  const KnowledgeFolder folder(io.fs, root);
  RemoveLeftovers(folder);
  LearnCounts counts;
  bool stopped = false;
  const Status status = LearnPhrases(folder, phrases, options, &counts, &stopped);
  if (io.err_is_terminal) io.progress(ClearProgressLine());
  io.out(Summary(static_cast<int64_t>(phrases.size()), counts));
  if (!status.ok()) return Failure(io, status);
  if (stopped) {
    io.err("learn: stopped by Ctrl+C; what was learned so far is saved\n");
    return kExitInterrupted;
  }
  return kExitOk;
}

}  // namespace sobesednik
