// The dialogue log: handing a large log on to a dated name, then one block
// appended, streamed after the last entry of a log the program wrote, or
// loaded, appended and saved for a log in any other form.
#include "engine/dialogue_log.h"

#include <algorithm>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/texts.h"
#include "text/ascii_case.h"
#include "text/rtf_writer.h"

namespace sobesednik {
namespace {

// Renames a log past the size limit to the first dated name that no file of
// its folder has in any letter case. Returns the path the log now has, when
// it has been handed on and a new log is to begin; else "".
std::string HandOn(const KnowledgeFolder& folder, Clock& clock) {
  FileSystem& fs = folder.fs();
  const std::string log = folder.Resolve(texts::kDialogueLog);
  FileStat stat;
  if (!fs.Stat(log, &stat).ok() || stat.kind != FileKind::kRegular ||
      stat.size() <= kLogHandOnBytes) {
    return {};
  }
  const std::string base = log.substr(0, log.rfind('/'));
  std::vector<std::string> names;
  if (!fs.ListFolder(base, &names).ok()) return {};
  std::set<std::string> taken;
  for (const std::string& name : names) taken.insert(AsciiLower(name));

  const std::string stem = "Log-" + clock.LocalIsoDate();
  // A name can be taken without showing in the listing (another program was
  // quicker, or it is a dangling link): the next name is tried then, up to a
  // few, since a rename refused for another reason is refused for all.
  int refused = 0;
  for (int n = 1; refused < 16; ++n) {
    std::string name = stem;
    if (n > 1) name += '-' + std::to_string(n);
    name += ".Dornel";
    if (taken.count(AsciiLower(name)) != 0) continue;
    const std::string path = base + "/" + name;
    if (fs.Rename(log, path).ok()) return path;
    ++refused;
  }
  return {};
}

// Appends the block's lines to *lines: an empty line, the rules and the
// date, the learned-phrase figure, the transcript, the closing rule.
void AppendBlock(Clock& clock, const LineList& transcript, int learned, LineList* lines) {
  const std::string date = clock.LocalDateText();
  const std::string time = clock.LocalTimeText();
  lines->Append("");
  lines->Append(std::string(80, '-'));
  lines->Append(std::string(22, ' ') + std::string(30, '_'));
  lines->Append(texts::LogDateLabel() + date + "   |   " + texts::LogTimeLabel() + time);
  lines->Append(std::string(22, ' ') + std::string(30, '~'));
  lines->Append("//" + texts::LearnedFigureLabel() + std::to_string(learned));
  // The joined transcript ends in a line break, whose empty line goes again.
  lines->Append(transcript.JoinedText());
  lines->Remove(lines->Count() - 1);
  lines->Append(std::string(53, '='));
}

// The room the old log goes through on its way to the new one.
constexpr size_t kLogPiece = 64 * 1024;

// Whether the log at `path` is a document of the program's RTF writer that
// the block's entries can follow without the log being read whole (see
// WrittenRtfCheck); *size is then its size. Reads it through once, a piece
// at a time. A log that cannot be read is not one.
bool IsWrittenLog(FileSystem& fs, const std::string& path, const ReadLimits& limits,
                  uint64_t* size) {
  WrittenRtfCheck check;
  *size = 0;
  const Status read = fs.ReadFileInPieces(path, limits, [&](std::span<char> piece) {
    check.Feed({piece.data(), piece.size()});
    *size += piece.size();
    return true;
  });
  return read.ok() && check.IsWritersDocument();
}

// The new log's bytes: the old log up to its ending, read through one small
// room, then the block's entries and the ending. The old log is closed once
// read, before the new one is renamed over it (Windows renames over no file
// held open). Should the old log not give all those bytes (a failing disk,
// another program cutting it), the source fails, and the save with it.
class AppendedLog final : public ContentSource {
 public:
  AppendedLog(std::unique_ptr<FileReader> old_log, uint64_t entries_end, RtfDocumentSource& block)
      : old_log_(std::move(old_log)),
        left_(entries_end),
        block_(block),
        buffer_(new char[kLogPiece]) {}

  std::string_view Next() override {
    if (left_ == 0) {
      old_log_.reset();
      return failure_.ok() ? block_.Next() : std::string_view();
    }
    const size_t want = static_cast<size_t>(std::min<uint64_t>(left_, kLogPiece));
    size_t got = 0;
    failure_ = old_log_->Read({buffer_.get(), want}, &got);
    if (failure_.ok() && got < want) {
      failure_ = Status::IoError("the log ended early", "the file changed while being read");
    }
    if (!failure_.ok()) {
      left_ = 0;
      old_log_.reset();
      return {};
    }
    left_ -= got;
    return {buffer_.get(), got};
  }

  Status Failure() const override { return failure_; }

 private:
  std::unique_ptr<FileReader> old_log_;
  uint64_t left_;  // of the old log's bytes before its ending
  RtfDocumentSource& block_;
  std::unique_ptr<char[]> buffer_;
  Status failure_ = Status::Ok();
};

// Appends the block's entries to the log at `path`, a document of `size`
// bytes of the program's RTF writer, streaming the old log into the new one.
// Fails as KnowledgeFolder::Save does; the log then keeps its old content.
Status AppendToWrittenLog(const KnowledgeFolder& folder, const std::string& path, uint64_t size,
                          const LineList& block) {
  const auto entry = [&block](size_t i) {
    return std::string_view(block.Entry(static_cast<int>(i)));
  };
  const size_t count = static_cast<size_t>(block.Count());
  uint64_t block_size = 0;
  {
    RtfDocumentSource measured(count, entry, kLogPiece);
    measured.ContinueDocument();
    for (std::string_view piece = measured.Next(); !piece.empty(); piece = measured.Next()) {
      block_size += piece.size();
    }
  }
  if (size - kRtfEnding.size() + block_size > folder.limits().max_size) {
    return Status::CannotCreate(texts::kDialogueLog).WithReason(folder.TooLargeToSave());
  }
  std::unique_ptr<FileReader> old_log;
  if (Status s = folder.fs().OpenToRead(path, folder.limits(), &old_log); !s.ok()) {
    return Status::CannotOpen(texts::kDialogueLog).WithReason(s.reason());
  }
  RtfDocumentSource pieces(count, entry, kLogPiece);
  pieces.ContinueDocument();
  AppendedLog appended(std::move(old_log), size - kRtfEnding.size(), pieces);
  if (Status s = folder.fs().ReplaceFileFrom(path, appended); !s.ok()) {
    return Status::CannotCreate(texts::kDialogueLog).WithReason(s.reason());
  }
  return Status::Ok();
}

}  // namespace

Status AppendLogBlock(const KnowledgeFolder& folder, Clock& clock, const LineList& transcript,
                      LineList* log, LineList* words) {
  std::unique_ptr<KnowledgeFolder::Lock> lock;
  if (Status s = folder.LockFor(texts::kDialogueLog, &lock); !s.ok()) return s;
  if (Status s = folder.Load(texts::kWordsFileAtCreate, words); !s.ok()) return s;
  const int learned = words->Count() - 1;
  const std::string handed_on = HandOn(folder, clock);
  Status saved = Status::Ok();
  const std::string path = folder.Resolve(texts::kDialogueLog);
  uint64_t size = 0;
  if (handed_on.empty() && IsWrittenLog(folder.fs(), path, folder.limits(), &size)) {
    // The log as this program writes it: the block follows its last entry,
    // the old log passing through a small room, so that however large the
    // log has grown an append takes no more memory.
    folder.DropFromCache(texts::kDialogueLog);
    LineList block;
    AppendBlock(clock, transcript, learned, &block);
    saved = AppendToWrittenLog(folder, path, size, block);
  } else {
    // A new log, or one in another form (plain text, another program's
    // RTF): read whole and saved as the program writes it.
    if (!handed_on.empty()) {
      log->Clear();
    } else if (Status s = folder.Load(texts::kDialogueLog, log); !s.ok()) {
      return s;
    }
    AppendBlock(clock, transcript, learned, log);
    saved = folder.Save(texts::kDialogueLog, *log);
  }
  if (!saved.ok() && !handed_on.empty()) {
    // No new log could begin: the old one takes its name back, so that the
    // next block finds it. Should that fail too, the old log stays whole
    // under its dated name; the save's failure is what the caller hears.
    static_cast<void>(folder.fs().Rename(handed_on, folder.Resolve(texts::kDialogueLog)));
  }
  return saved;
}

}  // namespace sobesednik
