// The phrases of a text to learn from.
//
// A text is plain UTF-8 or CP1251, an RTF document, or the program's own
// dialogue log, whose "USER:" and "CPU:" lines are the dialogue and whose other
// lines are skipped. Every line is one phrase, made as the console makes a
// typed line, under the typed-phrase rule (engine/typed_phrase.h): characters
// CP1251 cannot hold, control characters but the tab and escape sequences are
// dropped, and the phrase is cut to 255 characters; a line left empty makes
// no phrase.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/typed_phrase.h"
#include "learning/phrase_list.h"
#include "platform/file_bytes.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace sobesednik {

// A text to learn from: a file, read while it is made into phrases, or
// bytes had already (standard input).
struct TextToLearn {
  std::string path;  // empty: the text is `bytes`
  std::string name;  // as a failure names it: the path, or "(standard input)"
  FileBytes bytes;
};

// Makes the phrases of `texts`, one dialogue a text, into `list`. Every text
// is first read through once, to learn its form (UTF-8 or CP1251, RTF, the
// dialogue log); then a plain text is read again a piece at a time and turned
// into CP1251 in place, and an RTF document is read again whole and decoded
// whole. The list's book keeps what it needs of the phrases, and the bytes of
// a text in memory are given back once it is done. A text is UTF-8 when its
// bytes that are not (bad bytes) are few beside its well-formed characters
// beyond ASCII (ReadsAsUtf8): its bad bytes are then dropped, and `notice`
// (may be null) is told "NAME: line N is not UTF-8; its bad bytes were
// dropped" with the line of the first, before any phrase is made; any other
// text is CP1251. A file that grows between the readings gives no more
// phrases than its first size allows. On failure returns "Cannot open file
// NAME" with the reason for the first text that cannot be read: when it
// failed in the first reading the list is empty.
Status MakePhrases(FileSystem& fs, std::span<TextToLearn> texts, PhraseList* list,
                   const std::function<void(const std::string&)>& notice = nullptr);

// Reads up to `size` bytes into `buffer`, waiting until some come. Returns
// how many were read, 0 at the end of the text, or -1 on failure (errno says
// why; EINTR and EAGAIN are tried again).
using ReadBytes = std::function<long(char* buffer, size_t size)>;

class Utf8Finder;  // tells UTF-8 from CP1251 in a text's pieces

// DialogueStream: the phrases of a text that can be read only once and may
// never end (standard input), made a block at a time so that the memory
// they take does not depend on the text's length.
//
// The text is one dialogue: a block's first phrase answers the last phrase
// of the block before. A block ends at its last line break, and what
// follows waits for the next block; a line longer than a block is cut as
// MakePhrases cuts it (its first kBlockBytes bytes make the phrase, the rest
// is skipped). The first block that holds more than blanks decides whether
// the text is the dialogue log or an RTF document; a byte order mark at the
// start is skipped; each block is read as UTF-8 or CP1251 as
// MakePhrases reads a text, deciding by the blocks so far with it, and the
// first bad byte of one read as UTF-8 is told as MakePhrases tells it, its
// line counted from the text's start. An RTF document cannot be
// decoded a piece at a time: a text that starts as one is read whole, up to
// the size of a knowledge file, and makes one block.
class DialogueStream {
 public:
  // The most a block reads.
  static constexpr size_t kBlockBytes = size_t{4} << 20;

  // `read` gives the text's bytes; `name` names it in a failure and a
  // notice ("(standard input)"); `notice` (may be null) is told of bad bytes.
  DialogueStream(ReadBytes read, std::string name, size_t block_bytes = kBlockBytes,
                 std::function<void(const std::string&)> notice = nullptr);
  ~DialogueStream();

  // Reads the next block and makes its phrases into `list`, which must be
  // new: the last phrase of the block before comes first in it, opening
  // it, and the block's own follow. Sets *end once the text has ended, or
  // when `stop` (asked after every read; may be null) said true: what was
  // read of the block then is left unmade, and the list is empty. On
  // failure (a read fails; an RTF document larger than a knowledge file)
  // returns "Cannot open file NAME" with the reason and leaves the list
  // empty; the blocks before it were made.
  Status Next(PhraseList* list, const std::function<bool()>& stop, bool* end);

  // How many lines of the text made phrases so far, each counted once.
  int64_t phrases_made() const { return phrases_made_; }

 private:
  // Makes the phrases of the whole lines `lines` (the block's bytes before
  // its cut) into `list`; converts them in place.
  void MakeBlock(std::span<char> lines, PhraseList* list);
  // Reads what is left of an RTF document that the block begins and makes
  // its phrases, unless `stop` says true after a read. Fails as Next.
  Status MakeDocument(PhraseList* list, const std::function<bool()>& stop);

  ReadBytes read_;
  std::string name_;
  size_t block_bytes_;
  std::function<void(const std::string&)> notice_;
  std::unique_ptr<Utf8Finder> utf8_;  // UTF-8 or CP1251, by the blocks so far
  bool noticed_ = false;              // a bad byte has been told of
  FileBytes block_;                   // the block being read; at its start, the rest of the last
  bool first_ = true;                 // no block has been made yet
  bool mark_looked_for_ = false;      // a byte order mark at the start is gone
  bool log_ = false;                  // the text is the dialogue log
  bool skipping_ = false;             // the rest of a line longer than a block is skipped
  bool opens_ = true;                 // the next phrase made opens the dialogue
  bool ended_ = false;
  std::string last_;  // the last phrase made, in CP1251
  int64_t phrases_made_ = 0;
};

// The phrases of a text's bytes, in order, empty lines left out, made as
// MakePhrases makes them. Never fails.
std::vector<std::string> DialoguePhrases(std::string_view bytes);

}  // namespace sobesednik
