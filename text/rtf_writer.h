// Writing entries as a Rich Text Format document.
//
// The document names code page 1251 and one Cyrillic font; its text is the
// entries in order, each ended by "\par". Bytes outside 7-bit ASCII become
// "\'hh" escapes of their CP1251 value, "\", "{" and "}" are escaped, a tab is
// "\tab" and other control bytes are "\'hh". Other RTF readers open the result
// with the same text.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/file_system.h"

namespace sobesednik {

// The RTF document of `entries` (CP1251 text, one entry per paragraph).
std::string EncodeRtf(const std::vector<std::string>& entries);

// The same into *rtf, reusing its memory; nothing is written into it but the
// document. Cannot fail short of running out of memory.
void EncodeRtf(const std::vector<std::string>& entries, FileBytes* rtf);

// Whether the RTF document of `count` entries that `entry(i)` gives, of
// `text_bytes` bytes in all, takes at most `most` bytes. Reads the entries
// only when the document could be larger (every byte escaped). Never fails.
bool RtfFits(size_t count, uint64_t text_bytes,
             const std::function<std::string_view(size_t)>& entry, uint64_t most);

// The same document given piece by piece for ReplaceFileFrom: every
// piece is encoded into one buffer of about `piece_size` bytes, used again
// for the next, so a document of any size takes that much memory. `entries`
// must outlive the source and stay unchanged while it is read. Cannot fail
// short of running out of memory.
class RtfDocumentSource : public ContentSource {
 public:
  explicit RtfDocumentSource(const std::vector<std::string>& entries,
                             size_t piece_size = 256 * 1024);
  // The document of `count` entries that `entry(i)` gives, wherever they are
  // kept; each must stay as it is while the source is read.
  RtfDocumentSource(size_t count, std::function<std::string_view(size_t)> entry,
                    size_t piece_size = 256 * 1024);
  std::string_view Next() override;

  // Leaves the header out: the pieces are the entries and the document's
  // ending alone, to follow a document of this writer without its ending
  // (see WrittenRtfCheck), so that the two are the document of all their
  // entries. Called before the first piece. Cannot fail.
  void ContinueDocument() { header_given_ = true; }

  // How many bytes of the document the pieces so far have held.
  size_t size_given() const { return size_given_; }

 private:
  size_t count_;
  std::function<std::string_view(size_t)> entry_of_;
  FileBytes buffer_;
  size_t piece_size_;
  size_t entry_ = 0;   // the entry being encoded
  size_t offset_ = 0;  // how much of it is encoded
  bool header_given_ = false;
  bool trailer_given_ = false;
  size_t size_given_ = 0;
};

// The ending of every document this writer writes, which entries appended
// to it go before.
inline constexpr std::string_view kRtfEnding = "}\r\n";

// Tells, from a file's bytes given piece by piece, whether they are exactly
// the document EncodeRtf writes for the entries they decode to, so that
// entries can be appended to it without reading it whole: the document
// without its ending (kRtfEnding), then the pieces of the new entries with
// RtfDocumentSource::ContinueDocument, are byte for byte the document of the old and
// the new entries. That holds for the header, the escapes and the entry
// ends as this writer writes them, with no escaped line feed or carriage
// return in an entry (which the decoding would make a line break); anything
// else (plain text, an empty file, another writer's RTF, a document cut
// short) is not such a document.
class WrittenRtfCheck {
 public:
  // Takes the next bytes. Cannot fail.
  void Feed(std::string_view bytes);
  // Whether all the bytes given so far are such a document. Cannot fail.
  bool IsWritersDocument() const { return state_ == State::kDone; }
  // Whether the bytes given so far already show they are no such document,
  // whatever follows. Cannot fail.
  bool Failed() const { return state_ == State::kNot; }

 private:
  enum class State {
    kHeader,     // within the header, at header_at_
    kText,       // within the entries
    kBackslash,  // after a backslash
    kHex,        // within a "\'hh" escape, hex_digits_ given
    kWord,       // within "\tab " or "\par\r\n", at word_at_ of word_
    kEnding,     // within the ending, at ending_at_
    kDone,       // the ending given, nothing after it
    kNot,        // not such a document
  };
  void Take(unsigned char byte);

  State state_ = State::kHeader;
  size_t header_at_ = 0;
  std::string_view word_;
  size_t word_at_ = 0;
  int hex_digits_ = 0;
  unsigned hex_ = 0;
  size_t ending_at_ = 0;
  bool within_entry_ = false;  // an entry has begun and not ended
};

}  // namespace sobesednik
