// The dialogue log: handing a large log on to a dated name, then one block
// appended, streamed after the last entry of a log the program wrote, or
// loaded, appended and saved for a log in any other form.
#include "engine/dialogue_log.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/association.h"
#include "engine/texts.h"
#include "text/ascii_case.h"
#include "text/rtf_writer.h"

namespace sobesednik {
namespace {

// Renames a log past the size limit to the first dated name that no file of
// its folder has in any letter case. Returns the path the log now has, when
// it has been handed on and a new log is to begin; else "".
std::string HandOn(KnowledgeFolder& folder, Clock& clock) {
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

// The buffer the old log goes through on its way to the new one.
constexpr size_t kLogPiece = 64 * 1024;

// How often an append starts again from a log that another program replaced
// while it was read, before it gives up.
constexpr int kAppendAttempts = 8;

// The reason an append gives when the log kept changing under it.
constexpr const char* kChangedReason = "the file changed while being read";

// A source whose bytes are another's, which fails unless the file at `path`
// is still `read` (by identity) once they have all been given, right before
// they are renamed over it: another program that replaced the file
// meanwhile must not have its version lost.
class UnchangedSource final : public ContentSource {
 public:
  UnchangedSource(ContentSource& inner, FileSystem& fs, std::string path, FileIdentity read)
      : inner_(inner), fs_(fs), path_(std::move(path)), read_(read) {}

  std::string_view Next() override { return inner_.Next(); }

  Status Failure() const override {
    if (Status s = inner_.Failure(); !s.ok()) return s;
    FileStat now;
    if (!fs_.Stat(path_, &now).ok() || now.kind != FileKind::kRegular || now.identity != read_) {
      changed_ = true;
      return Status::IoError("the log was replaced", kChangedReason);
    }
    return Status::Ok();
  }

  // Whether the failure was the file's change.
  bool changed() const { return changed_; }

 private:
  ContentSource& inner_;
  FileSystem& fs_;
  std::string path_;
  FileIdentity read_;
  mutable bool changed_ = false;
};

// The new log's bytes, read from the one open old log: the old log without
// its ending, then the block's entries and the ending, provided the old log
// is a document of the program's RTF writer (WrittenRtfCheck), which is
// found as it is read; it passes through one small buffer. The old log is
// closed once read, before the new one is renamed over it (Windows renames
// over no file held open). An old log of another form, or one that could
// not be read to its end, fails the source, and the save with it.
class AppendedLog final : public ContentSource {
 public:
  AppendedLog(std::unique_ptr<FileReader> old_log, RtfDocumentSource& block)
      : old_log_(std::move(old_log)),
        block_(block),
        buffer_(new char[kLogPiece + kRtfEnding.size()]) {}

  std::string_view Next() override {
    if (old_log_ == nullptr) return failure_.ok() ? block_.Next() : std::string_view();
    // The bytes the last piece held back go to the front of the buffer: the
    // last of them are the old log's ending, which the block goes before.
    std::memmove(buffer_.get(), buffer_.get() + given_, held_);
    given_ = 0;
    for (;;) {
      size_t got = 0;
      failure_ = old_log_->Read({buffer_.get() + held_, kLogPiece}, &got);
      if (failure_.ok() && got == 0 && !check_.IsWritersDocument()) failure_ = NotWritten();
      if (failure_.ok() && got > 0) {
        check_.Feed({buffer_.get() + held_, got});
        if (check_.Failed()) failure_ = NotWritten();
      }
      if (!failure_.ok() || got == 0) {
        old_log_.reset();
        return failure_.ok() ? block_.Next() : std::string_view();
      }
      const size_t total = held_ + got;
      held_ = std::min(total, kRtfEnding.size());
      given_ = total - held_;
      if (given_ > 0) return {buffer_.get(), given_};
    }
  }

  Status Failure() const override { return failure_; }

  // Whether the source failed because the old log is of another form.
  bool not_written() const { return not_written_; }

 private:
  Status NotWritten() {
    not_written_ = true;
    return Status::IoError("not the program's log", "not a document the program wrote");
  }

  std::unique_ptr<FileReader> old_log_;  // null once read
  RtfDocumentSource& block_;
  std::unique_ptr<char[]> buffer_;
  WrittenRtfCheck check_;
  size_t given_ = 0;  // of the buffer's bytes, those the last piece gave
  size_t held_ = 0;   // the bytes after them, held back
  Status failure_ = Status::Ok();
  bool not_written_ = false;
};

// How one attempt at the append went.
enum class Attempt { kDone, kChanged, kNotWritten };

// Appends the block's entries to the log at `path`, whose identity was
// `read` before it was opened, streaming the old log into the new one. When
// the old log is not the program's document sets *attempt to kNotWritten,
// when it is no longer `read` before the rename to kChanged; either way the
// log keeps its content. Fails as KnowledgeFolder::Save does.
Status AppendToWrittenLog(KnowledgeFolder& folder, const std::string& path,
                          const FileIdentity& read, const LineList& block, Attempt* attempt) {
  *attempt = Attempt::kDone;
  const auto entry = [&block](size_t i) {
    return std::string_view(block.Entry(static_cast<int>(i)));
  };
  const size_t count = static_cast<size_t>(block.Count());
  std::unique_ptr<FileReader> old_log;
  if (Status s = folder.fs().OpenToRead(path, folder.limits(), &old_log); !s.ok()) {
    return Status::CannotOpen(texts::kDialogueLog).WithReason(s.reason());
  }
  uint64_t block_size = 0;
  {
    RtfDocumentSource measured(count, entry, kLogPiece);
    measured.ContinueDocument();
    for (std::string_view piece = measured.Next(); !piece.empty(); piece = measured.Next()) {
      block_size += piece.size();
    }
  }
  const uint64_t old_size = old_log->SizeAtOpen();
  if (old_size >= kRtfEnding.size() &&
      old_size - kRtfEnding.size() + block_size > folder.limits().max_size) {
    return Status::CannotCreate(texts::kDialogueLog).WithReason(folder.TooLargeToSave());
  }
  RtfDocumentSource pieces(count, entry, kLogPiece);
  pieces.ContinueDocument();
  AppendedLog appended(std::move(old_log), pieces);
  UnchangedSource checked(appended, folder.fs(), path, read);
  if (Status s = folder.fs().ReplaceFileFrom(path, checked); !s.ok()) {
    if (appended.not_written()) {
      *attempt = Attempt::kNotWritten;
    } else if (checked.changed()) {
      *attempt = Attempt::kChanged;
    }
    return Status::CannotCreate(texts::kDialogueLog).WithReason(s.reason());
  }
  return Status::Ok();
}

// Loads the log, whose identity was `read` before, adds the block's lines to
// it in *log and saves the whole as the program writes it, unless the log
// is no longer `read` before the rename: *attempt is then kChanged, and the
// log keeps its content. Fails as KnowledgeFolder::Load and Save do.
Status AppendToLoadedLog(KnowledgeFolder& folder, const std::string& path, const FileIdentity& read,
                         const LineList& block, LineList* log, Attempt* attempt) {
  *attempt = Attempt::kDone;
  if (Status s = folder.Load(texts::kDialogueLog, log); !s.ok()) return s;
  // The folder keeps no copy of the log's lines: they change here.
  folder.DropFromCache(texts::kDialogueLog);
  for (int i = 0; i < block.Count(); ++i) log->Append(block.Entry(i));
  const auto entry = [log](size_t i) { return std::string_view(log->Entry(static_cast<int>(i))); };
  const size_t count = static_cast<size_t>(log->Count());
  if (!RtfFits(count, log->TextBytes(), entry, folder.limits().max_size)) {
    return Status::CannotCreate(texts::kDialogueLog).WithReason(folder.TooLargeToSave());
  }
  RtfDocumentSource document(count, entry);
  UnchangedSource checked(document, folder.fs(), path, read);
  if (Status s = folder.fs().ReplaceFileFrom(path, checked); !s.ok()) {
    if (checked.changed()) *attempt = Attempt::kChanged;
    return Status::CannotCreate(texts::kDialogueLog).WithReason(s.reason());
  }
  return Status::Ok();
}

}  // namespace

Status AppendLogBlock(KnowledgeFolder& folder, Clock& clock, const LineList& transcript,
                      LineList* log, LineList* words) {
  std::unique_ptr<KnowledgeFolder::Lock> lock;
  if (Status s = folder.LockFor(texts::kDialogueLog, &lock); !s.ok()) return s;
  if (Status s = folder.Load(texts::kWordsFileAtCreate, words); !s.ok()) return s;
  const int learned = LearnedPhraseFigure(*words);
  const std::string handed_on = HandOn(folder, clock);
  LineList block;
  AppendBlock(clock, transcript, learned, &block);
  Status saved = Status::Ok();
  if (!handed_on.empty()) {
    // A new log begins with the block.
    saved = folder.Save(texts::kDialogueLog, block);
  } else {
    // The log is read once, from one open file, and the new log renamed
    // over it only while it is still the file that was read: a log that
    // another program (a sync tool, an editor) put in its place meanwhile
    // is appended to afresh. A log as this program writes it has the block
    // follow its last entry, the old log passing through a small buffer, so
    // that however large the log has grown an append takes no more memory;
    // one in another form (plain text, another program's RTF) is loaded
    // whole and saved as the program writes it.
    const std::string path = folder.Resolve(texts::kDialogueLog);
    bool written_form = true;
    Attempt attempt = Attempt::kChanged;
    for (int tries = 0; attempt == Attempt::kChanged && tries < kAppendAttempts; ++tries) {
      FileStat read;
      if (!folder.fs().Stat(path, &read).ok() || read.kind != FileKind::kRegular) {
        written_form = false;  // the load says why it cannot be read
      }
      if (written_form) {
        folder.DropFromCache(texts::kDialogueLog);
        saved = AppendToWrittenLog(folder, path, read.identity, block, &attempt);
        if (attempt == Attempt::kNotWritten) {
          written_form = false;
          attempt = Attempt::kChanged;  // tried again, loaded whole
          --tries;
          continue;
        }
      } else {
        saved = AppendToLoadedLog(folder, path, read.identity, block, log, &attempt);
      }
    }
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
