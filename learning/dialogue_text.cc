// The phrases of a text to learn from: reading and decoding a piece at a
// time, the log form, phrase making.
#include "learning/dialogue_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "engine/texts.h"
#include "platform/system_reason.h"
#include "text/cp1251.h"
#include "text/decode_text.h"
#include "text/line_breaks.h"
#include "text/utf8_text.h"

namespace sobesednik {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// How much of a text in memory is made into phrases at a time, so that its
// phrases are found in the book while their bytes are still in the cache. A
// file comes in the pieces it is read in.
constexpr size_t kPieceBytes = 64 * 1024;

// Hands `bytes` to `take` in pieces of about kPieceBytes that end after a
// line feed (all but the last), until `take` returns false.
void ForEachMemoryPiece(std::span<char> bytes, const std::function<bool(std::span<char>)>& take) {
  char* in = bytes.data();
  char* const end = in + bytes.size();
  while (in < end) {
    char* piece_end = end;
    if (static_cast<size_t>(end - in) > kPieceBytes) {
      char* const lf = static_cast<char*>(
          std::memchr(in + kPieceBytes, '\n', static_cast<size_t>(end - in) - kPieceBytes));
      if (lf) piece_end = lf + 1;
    }
    if (!take({in, piece_end})) break;
    in = piece_end;
  }
}

// Hands the bytes of `text` to `take` in pieces that end after a line feed
// (all but the last), so that no piece cuts a line or a character, until
// `take` returns false; `take` may change the bytes of its piece. A file is
// read a piece at a time; bytes in memory are cut where they are. On failure
// returns the file system's; the pieces handed before it were read.
Status ForEachLinePiece(FileSystem& fs, TextToLearn& text,
                        const std::function<bool(std::span<char>)>& take) {
  if (text.path.empty()) {
    ForEachMemoryPiece({text.bytes.data(), text.bytes.size()}, take);
    return Status::Ok();
  }
  // What follows the last line feed of a read waits for the next read.
  std::unique_ptr<FileReader> reader;
  if (Status s = fs.OpenToRead(text.path, kKnowledgeFileLimits, &reader); !s.ok()) return s;
  FileBytes carry;
  bool going = true;
  Status s = reader->ForEachPiece([&](std::span<char> read) {
    const size_t lf = std::string_view(read.data(), read.size()).rfind('\n');
    if (lf == std::string_view::npos) {
      carry.Append({read.data(), read.size()});
      return true;
    }
    size_t from = 0;
    if (!carry.empty()) {
      // The line begun in an earlier read ends in this one: it goes alone,
      // the rest without a copy.
      from = std::string_view(read.data(), read.size()).find('\n') + 1;
      carry.Append({read.data(), from});
      going = take({carry.data(), carry.size()});
      carry.Clear();
    }
    if (going && from < lf + 1) going = take(read.subspan(from, lf + 1 - from));
    carry.Append({read.data() + lf + 1, read.size() - lf - 1});
    return going;
  });
  if (s.ok() && going && !carry.empty()) take({carry.data(), carry.size()});
  return s;
}

// Where a transcript prefix stands in a text: at a line's start, or in
// UTF-8 after characters that the conversion drops, which leave it there.
struct LogLines {
  bool at_start = false;
  bool after_dropped = false;
};

// Looks for transcript prefixes in whole lines of text. The prefixes are
// ASCII, so the bytes are searched before they are converted, whatever the
// encoding.
void FindLogLines(std::string_view text, LogLines* found) {
  for (const std::string_view prefix :
       {std::string_view(texts::kUserPrefix), std::string_view(texts::kCpuPrefix)}) {
    for (size_t at = text.find(prefix); at != std::string_view::npos && !found->at_start;
         at = text.find(prefix, at + 1)) {
      const size_t line = at == 0 ? std::string_view::npos : text.find_last_of("\r\n", at - 1);
      const size_t line_start = line == std::string_view::npos ? 0 : line + 1;
      if (line_start == at) {
        found->at_start = true;
      } else if (!found->after_dropped &&
                 TypedPhraseFromUtf8(text.substr(line_start, at - line_start)).empty()) {
        found->after_dropped = true;
      }
    }
  }
}

// How a text is to be read, as its first reading finds it.
struct TextForm {
  uint64_t size = 0;
  bool mark = false;           // it starts with a byte order mark, which is no text
  bool rtf = false;            // an RTF document, decoded whole
  bool utf8 = true;            // UTF-8, its bad bytes dropped (ReadsAsUtf8); else CP1251
  bool log = false;            // the dialogue log: only its transcript lines count
  int64_t first_bad_line = 0;  // of UTF-8, the line (from 1) of its first bad byte; else 0
};

// Bytes that lead a UTF-8 sequence of two bytes or more: in well-formed
// UTF-8, its characters beyond ASCII.
uint64_t SequenceLeads(std::string_view bytes) {
  uint64_t leads = 0;
  for (const char c : bytes) leads += static_cast<unsigned char>(c) >= 0xC0;
  return leads;
}

}  // namespace

// Tells UTF-8 from CP1251 in a text's pieces, given in order, each ending
// where a line does (but the last), and finds the line of the first byte
// that is not UTF-8.
class Utf8Finder {
 public:
  void Take(std::string_view piece) {
    if (IsValidUtf8(piece)) {
      tally_.characters += SequenceLeads(piece);
    } else {
      const Utf8Tally tally = TallyUtf8(piece);
      if (tally_.bad_bytes == 0) {
        first_bad_line_ =
            lines_ + 1 +
            static_cast<int64_t>(CountLineBreaks(piece.substr(0, tally.first_bad)).count);
      }
      tally_.characters += tally.characters;
      tally_.bad_bytes += tally.bad_bytes;
    }
    if (tally_.bad_bytes == 0) lines_ += static_cast<int64_t>(CountLineBreaks(piece).count);
  }

  bool utf8() const { return ReadsAsUtf8(tally_); }

  // The line of the first bad byte of a text read as UTF-8; 0 when it has
  // none or is CP1251.
  int64_t first_bad_line() const { return utf8() ? first_bad_line_ : 0; }

 private:
  Utf8Tally tally_;
  int64_t lines_ = 0;  // line breaks before the first bad byte's piece
  int64_t first_bad_line_ = 0;
};

namespace {

// Finds the form of a text from its pieces, in order.
class FormFinder {
 public:
  void Take(std::string_view piece) {
    if (form_.size == 0 && piece.starts_with(kByteOrderMark)) {
      form_.mark = true;
      piece.remove_prefix(kByteOrderMark.size());
      form_.size = kByteOrderMark.size();
    }
    form_.size += piece.size();
    if (!decided_rtf_) {
      // The document's first bytes after any blanks.
      const size_t start = piece.find_first_not_of(" \t\r\n\f\v");
      if (start != std::string_view::npos) {
        form_.rtf = piece.substr(start, 5) == "{\\rtf";
        decided_rtf_ = true;
      }
    }
    // A document's form is found once it is decoded.
    if (form_.rtf) return;
    utf8_.Take(piece);
    if (!log_.at_start) FindLogLines(piece, &log_);
  }

  TextForm form() const {
    TextForm form = form_;
    if (!form.rtf) {
      form.utf8 = utf8_.utf8();
      form.first_bad_line = utf8_.first_bad_line();
    }
    form.log = log_.at_start || (form.utf8 && log_.after_dropped);
    return form;
  }

 private:
  TextForm form_;
  Utf8Finder utf8_;
  bool decided_rtf_ = false;
  LogLines log_;
};

// Whether CP1251 text holds a byte the typed-phrase rule drops, its line
// breaks aside. A loop without an early exit or a condition that stops
// short (&& and || would), which the compiler makes a block loop.
bool HoldsControls(std::string_view text) {
  unsigned char found = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    found |= ((byte < 0x20) & (byte != '\t') & (byte != '\r') & (byte != '\n')) | (byte == 0x7F) |
             (byte == 0x98);
  }
  return found != 0;
}

std::string BadBytesNotice(const std::string& name, int64_t line) {
  return name + ": line " + std::to_string(line) + " is not UTF-8; its bad bytes were dropped";
}

// Adds the phrases of whole lines of CP1251 text: every line, parted by
// CR LF, LF or CR (in the log, every transcript line without its prefix),
// under the typed-phrase rule, that is not empty then. A line with nothing
// for the rule to drop is cut to kLongestTypedPhrase where it stands; any
// other is written over with its phrase, which is never longer. *opens is
// true until the text's first phrase is added. Once the list is full the
// rest is left out.
void AddPhrases(std::span<char> lines, bool log, bool* opens, PhraseList* list) {
  const std::string_view user = texts::kUserPrefix, cpu = texts::kCpuPrefix;
  // A text without a CR (most are) needs no search for one in every line,
  // and one without a control character no rule for each.
  const bool returns = std::memchr(lines.data(), '\r', lines.size()) != nullptr;
  const bool controls = HoldsControls({lines.data(), lines.size()});
  const auto add = [&](std::string_view line) {
    if (log) {
      if (line.starts_with(user)) {
        line.remove_prefix(user.size());
      } else if (line.starts_with(cpu)) {
        line.remove_prefix(cpu.size());
      } else {
        return;
      }
    }
    if (line.empty() || list->Full()) return;
    if (controls && !IsPlainTypedText(line)) {
      const std::string phrase = TypedPhraseFromCp1251(line);
      if (phrase.empty()) return;
      char* const at = lines.data() + (line.data() - lines.data());
      std::memcpy(at, phrase.data(), phrase.size());
      line = {at, phrase.size()};
    }
    list->Add(line.substr(0, kLongestTypedPhrase), *opens);
    *opens = false;
  };
  const char* p = lines.data();
  const char* const end = p + lines.size();
  while (p < end) {
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
    const char* const line_end = lf ? static_cast<const char*>(lf) : end;
    for (;;) {
      const void* cr = returns ? std::memchr(p, '\r', static_cast<size_t>(line_end - p)) : nullptr;
      const char* const part_end = cr ? static_cast<const char*>(cr) : line_end;
      add({p, static_cast<size_t>(part_end - p)});
      if (!cr) break;
      p = part_end + 1;
    }
    p = lf ? line_end + 1 : end;
  }
}

// Makes the phrases of one piece of a text of form `form`, converting it in
// place, and finds them in the book.
void MakePiece(std::span<char> piece, const TextForm& form, bool* first, bool* opens,
               PhraseList* list) {
  std::span<char> text = piece;
  if (*first && form.mark) text = text.subspan(std::min(text.size(), kByteOrderMark.size()));
  *first = false;
  if (form.utf8) {
    // The CP1251 is never longer than the UTF-8: it is written over the
    // bytes as they are read.
    text = {piece.data(), WellFormedUtf8ToCp1251({text.data(), text.size()}, piece.data())};
  }
  AddPhrases(text, form.log, opens, list);
  list->LookUpAdded();
}

}  // namespace

Status MakePhrases(FileSystem& fs, std::span<TextToLearn> texts, PhraseList* list,
                   const std::function<void(const std::string&)>& notice) {
  // Every text is read through once first, to know its form and that it can
  // be read, before any phrase is made.
  std::vector<TextForm> forms;
  uint64_t bytes = 0;
  for (TextToLearn& text : texts) {
    FormFinder finder;
    const Status s = ForEachLinePiece(fs, text, [&](std::span<char> piece) {
      finder.Take({piece.data(), piece.size()});
      return true;
    });
    if (!s.ok()) return Status::CannotOpen(text.name).WithReason(s.reason());
    forms.push_back(finder.form());
    bytes += forms.back().size;
  }
  if (notice) {
    for (size_t t = 0; t < texts.size(); ++t) {
      if (forms[t].first_bad_line > 0)
        notice(BadBytesNotice(texts[t].name, forms[t].first_bad_line));
    }
  }
  // Each phrase takes a byte, and a line end parts it from the next.
  list->Reserve(static_cast<size_t>(bytes / 2) + texts.size());

  for (size_t t = 0; t < texts.size(); ++t) {
    TextToLearn& text = texts[t];
    TextForm form = forms[t];
    bool first = true, opens = true;
    Status s = Status::Ok();
    if (form.rtf) {
      // A document is decoded whole, then made as text in memory.
      FileBytes document;
      if (!text.path.empty()) {
        s = fs.ReadFile(text.path, kKnowledgeFileLimits, &document);
      } else {
        document = std::move(text.bytes);
      }
      if (s.ok()) {
        TextToLearn decoded{"", text.name, FileBytes(DecodeText(document.view()))};
        document = FileBytes();
        LogLines log;
        FindLogLines(decoded.bytes.view(), &log);
        form = TextForm{decoded.bytes.size(), false, false, false, log.at_start};
        s = ForEachLinePiece(fs, decoded, [&](std::span<char> piece) {
          MakePiece(piece, form, &first, &opens, list);
          return true;
        });
      }
    } else {
      s = ForEachLinePiece(fs, text, [&](std::span<char> piece) {
        MakePiece(piece, form, &first, &opens, list);
        return true;
      });
    }
    text.bytes = FileBytes();  // its phrases are in the book
    if (!s.ok()) return Status::CannotOpen(text.name).WithReason(s.reason());
  }
  return Status::Ok();
}

namespace {

// The length of `bytes` without a UTF-8 sequence cut off at its end, so that
// a line cut at a block's end stays well-formed where it was.
size_t WithoutCutSequence(std::string_view bytes) {
  size_t n = bytes.size();
  for (size_t back = 1; back <= 4 && back <= n; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[n - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? n - back : n;
  }
  return n;
}

// Where a line break is in `bytes` from `from` on: the first, or the end.
size_t FirstLineBreak(std::string_view bytes, size_t from) {
  const size_t at = bytes.find_first_of("\r\n", from);
  return at == std::string_view::npos ? bytes.size() : at;
}

}  // namespace

DialogueStream::DialogueStream(ReadBytes read, std::string name, size_t block_bytes,
                               std::function<void(const std::string&)> notice)
    : read_(std::move(read)),
      name_(std::move(name)),
      block_bytes_(std::max<size_t>(block_bytes, 8)),
      notice_(std::move(notice)),
      utf8_(std::make_unique<Utf8Finder>()) {}

DialogueStream::~DialogueStream() = default;

Status DialogueStream::Next(PhraseList* list, const std::function<bool()>& stop, bool* end) {
  *end = ended_;
  if (ended_) return Status::Ok();
  bool text_ended = false;
  while (block_.size() < block_bytes_) {
    const size_t had = block_.size();
    char* const into = block_.Resize(block_bytes_) + had;
    const long n = read_(into, block_bytes_ - had);
    block_.Resize(had + static_cast<size_t>(std::max(n, 0L)));
    // A read that a signal cut short (on Windows, Ctrl+C at a console) is
    // tried again once `stop` has been asked.
    if (n < 0 && errno != EINTR && errno != EAGAIN) {
      const int error = errno;
      ended_ = *end = true;
      block_ = FileBytes();
      return Status::CannotOpen(name_).WithReason(SystemReason(error));
    }
    if (n == 0) {
      text_ended = true;
      break;
    }
    if (n > 0 && skipping_) {
      // The rest of a line longer than a block goes as far as its break.
      const size_t at = FirstLineBreak(block_.view(), had);
      const size_t kept = block_.size() - at;
      skipping_ = kept == 0;
      std::memmove(block_.data() + had, block_.data() + at, kept);
      block_.Resize(had + kept);
    }
    if (stop && stop()) {
      ended_ = *end = true;
      block_ = FileBytes();
      return Status::Ok();
    }
  }
  if (first_) {
    std::string_view text = block_.view();
    if (!mark_looked_for_ && text.starts_with(kByteOrderMark)) {
      std::memmove(block_.data(), block_.data() + kByteOrderMark.size(),
                   block_.size() - kByteOrderMark.size());
      block_.Resize(block_.size() - kByteOrderMark.size());
      text = block_.view();
    }
    mark_looked_for_ = true;
    const size_t start = text.find_first_not_of(" \t\r\n\f\v");
    if (start == std::string_view::npos) {
      // Blanks make no phrase, and what the text is shows only after them,
      // however many blocks they fill. Their lines count for a notice.
      utf8_->Take(text);
      block_.Clear();
      if (text_ended) {
        ended_ = *end = true;
        block_ = FileBytes();
      }
      return Status::Ok();
    }
    if (text.substr(start, 5) == "{\\rtf") {
      Status s = MakeDocument(list, stop);
      ended_ = *end = true;
      return s;
    }
  }
  // The block ends at its last line break, or where it was cut.
  size_t cut = block_.size();
  if (!text_ended) {
    const size_t at = block_.view().find_last_of("\r\n");
    if (at != std::string_view::npos) {
      cut = at + 1;
    } else {
      cut = WithoutCutSequence(block_.view());
      skipping_ = true;
    }
  }
  MakeBlock({block_.data(), cut}, list);
  if (skipping_ && cut < block_.size()) {
    block_.Clear();
  } else {
    std::memmove(block_.data(), block_.data() + cut, block_.size() - cut);
    block_.Resize(block_.size() - cut);
  }
  if (text_ended) {
    ended_ = *end = true;
    block_ = FileBytes();
  }
  return Status::Ok();
}

void DialogueStream::MakeBlock(std::span<char> lines, PhraseList* list) {
  const std::string_view text(lines.data(), lines.size());
  // The blocks so far, this one with them, tell UTF-8 from CP1251.
  utf8_->Take(text);
  const bool utf8 = utf8_->utf8();
  if (!noticed_ && utf8_->first_bad_line() > 0) {
    noticed_ = true;
    if (notice_) notice_(BadBytesNotice(name_, utf8_->first_bad_line()));
  }
  if (first_) {
    LogLines log;
    FindLogLines(text, &log);
    log_ = log.at_start || (utf8 && log.after_dropped);
    first_ = false;
  }
  // Each phrase takes a byte, and a line end parts it from the next; the
  // last phrase of the block before comes first.
  list->Reserve(lines.size() / 2 + 2);
  const bool carried = !opens_;
  if (carried) list->Add(last_, true);
  const TextForm form{lines.size(), false, false, utf8, log_};
  bool first = false;
  ForEachMemoryPiece(lines, [&](std::span<char> piece) {
    MakePiece(piece, form, &first, &opens_, list);
    return true;
  });
  list->LookUpAdded();
  phrases_made_ += static_cast<int64_t>(list->size()) - (carried ? 1 : 0);
  if (list->size() > 0) last_ = list->book()[(*list)[list->size() - 1].number].Text();
}

Status DialogueStream::MakeDocument(PhraseList* list, const std::function<bool()>& stop) {
  const uint64_t limit = kKnowledgeFileLimits.max_size;
  for (;;) {
    const size_t had = block_.size();
    if (had > limit) {
      block_ = FileBytes();
      return Status::CannotOpen(name_).WithReason(std::string("larger than ") +
                                                  kKnowledgeFileLimits.max_size_text);
    }
    char* const into = block_.Resize(had + block_bytes_) + had;
    const long n = read_(into, block_bytes_);
    block_.Resize(had + static_cast<size_t>(std::max(n, 0L)));
    if (n == 0) break;
    if (n < 0 && errno != EINTR && errno != EAGAIN) {
      const int error = errno;
      block_ = FileBytes();
      return Status::CannotOpen(name_).WithReason(SystemReason(error));
    }
    if (stop && stop()) {
      block_ = FileBytes();
      return Status::Ok();
    }
  }
  TextToLearn document{"", name_, std::move(block_)};
  block_ = FileBytes();
  // The document is in memory: no file is read.
  Status s = MakePhrases(DefaultFileSystem(), {&document, 1}, list);
  phrases_made_ += static_cast<int64_t>(list->size());
  return s;
}

std::vector<std::string> DialoguePhrases(std::string_view bytes) {
  TextToLearn text{"", "", FileBytes(bytes)};
  PhraseList list;
  // The text is in memory: no file is read.
  (void)MakePhrases(DefaultFileSystem(), {&text, 1}, &list);
  std::vector<std::string> phrases;
  for (size_t n = 0; n < list.size(); ++n) {
    phrases.emplace_back(list.book()[list[n].number].Text());
  }
  return phrases;
}

}  // namespace sobesednik
