// `sobesednik learn FILE...`: makes every file into phrases first, then
// learns them in batches, standard input a block at a time where it stands
// among the files, with a progress line on a terminal and a summary at the
// end.
#include <algorithm>
#include <chrono>
#include <optional>

#include "commands/command_data_folder.h"
#include "commands/command_list.h"
#include "commands/progress_bar.h"
#include "knowledge/knowledge_folder.h"
#include "learning/dialogue_text.h"
#include "learning/learner.h"
#include "platform/interrupt_guard.h"

namespace sobesednik {
namespace {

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

// Learns standard input a block at a time until it ends, a read fails or
// `stop` says true; adds the lines read to *lines_read. Fails as the stream
// or the learner does; the blocks learned before stay saved.
Status LearnStandardInput(const CommandIo& io, BatchLearner& learner,
                          const std::function<bool()>& stop, int64_t* lines_read, bool* stopped) {
  ReadBytes read = io.read_input;
  if (!read) read = [](char*, size_t) { return 0L; };
  DialogueStream stream(std::move(read), "(standard input)", DialogueStream::kBlockBytes,
                        [&](const std::string& notice) { io.err(notice + "\n"); });
  Status status = Status::Ok();
  for (bool end = false; !end && !*stopped;) {
    PhraseList block;
    status = stream.Next(&block, stop, &end);
    if (status.ok()) status = learner.Learn(block, stopped);
    if (!status.ok()) break;
  }
  *lines_read += stream.phrases_made();
  // Ctrl+C in a terminal ends the program that writes to the pipe as well:
  // its input has been cut short, however it ended.
  if (status.ok() && stop()) *stopped = true;
  return status;
}

}  // namespace

int RunLearn(const CommandArguments& args, CommandIo& io) {
  if (args.operands.empty()) return UsageError(io, "learn", "no FILE given");
  if (std::count(args.operands.begin(), args.operands.end(), "-") > 1) {
    return UsageError(io, "learn", "standard input (-) can be read only once");
  }

  // The files before standard input and after it.
  std::vector<TextToLearn> before, after;
  bool standard_input = false;
  for (const std::string& file : args.operands) {
    if (file == "-") {
      standard_input = true;
    } else {
      TextToLearn& text = (standard_input ? after : before).emplace_back();
      text.path = file;
      text.name = file;
    }
  }
  // Ctrl+C from here on waits for the end of a batch.
  std::optional<InterruptGuard> guard;
  if (io.handle_interrupts) guard.emplace();
  const std::function<bool()> stop = [&] {
    return (guard && guard->Requested()) || (io.stop_requested && io.stop_requested());
  };
  // Every file is made into phrases before anything is learned, so that a
  // file that cannot be read changes nothing.
  PhraseList phrases_before, phrases_after;
  for (auto [texts, phrases] :
       {std::pair{&before, &phrases_before}, std::pair{&after, &phrases_after}}) {
    const auto notice = [&](const std::string& text) { io.err(text + "\n"); };
    if (Status s = MakePhrases(io.fs, *texts, phrases, notice); !s.ok()) {
      io.err(NamedFailure(s) + "\n");
      return kExitFailure;
    }
  }
  const int64_t start = SteadyMilliseconds();
  const int64_t files_total =
      static_cast<int64_t>(phrases_before.learnable() + phrases_after.learnable());
  LearnOptions options;
  options.now_ms = SteadyMilliseconds;
  options.stop_requested = stop;
  if (io.err_is_terminal) {
    options.after_batch = [&](const LearnCounts& counts, int64_t) {
      const int64_t elapsed = SteadyMilliseconds() - start;
      io.progress(standard_input ? StreamProgressLine(counts.phrases_learned, elapsed)
                                 : ProgressLine(counts.phrases_learned, files_total, elapsed));
    };
  }

  std::string root;
  if (Status s = CommandDataFolder(io, args.Value("--data"), &root); !s.ok()) {
    return Failure(io, s);
  }
  KnowledgeFolder folder(io.fs, root, io.knowledge_limits);
  // Saves killed part-way may have left temporary files. A failure to remove
  // them costs disk space only, and what keeps the lock from being had fails
  // the first batch with its message: nothing is said here.
  static_cast<void>(folder.RemoveLeftoverTemporaries());
  BatchLearner learner(folder, options);
  int64_t lines_read = static_cast<int64_t>(phrases_before.size() + phrases_after.size());
  bool stopped = false;
  Status status = learner.Learn(phrases_before, &stopped);
  if (status.ok() && !stopped && standard_input) {
    status = LearnStandardInput(io, learner, stop, &lines_read, &stopped);
  }
  if (status.ok() && !stopped) status = learner.Learn(phrases_after, &stopped);
  if (io.err_is_terminal) io.progress(ClearProgressLine());
  io.out(Summary(lines_read, learner.counts()));
  if (!status.ok()) {
    const int code = Failure(io, status);
    if (!learner.full_file().empty()) {
      // Every batch after would be refused as well: what fills the file is
      // most likely one phrase learned over and over.
      io.err("learn: stopped: " + learner.full_file() + " cannot grow past " +
             folder.limits().max_size_text +
             ", the largest file the program can read back; what was learned before is "
             "saved. Make room by removing a phrase learned too often: sobesednik forget " +
             (args.Value("--data") ? "--data DIR " : "") + "PHRASE\n");
    }
    return code;
  }
  if (stopped) {
    io.err("learn: stopped by Ctrl+C; what was learned so far is saved\n");
    return kExitInterrupted;
  }
  return kExitOk;
}

}  // namespace sobesednik
