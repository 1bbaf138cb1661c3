// Reading a knowledge file's lines: an RTF document decoded piece by piece as
// it is read, every other file read whole and decoded in place.
//
// A piece of an RTF document is decoded up to its last line break; the bytes
// after it wait at the front of the buffer for the next read, so no token is
// ever cut (RtfStreamDecoder). A document whose buffer holds no line break at
// all is no document this program wrote: it is read again from the start,
// whole.
#include "knowledge/file_lines.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/file_bytes.h"
#include "platform/memory_advice.h"
#include "text/decode_text.h"
#include "text/rtf_reader.h"

namespace sobesednik {
namespace {

// The buffer an RTF document passes through: small enough to stay in the
// processor's cache between the read and the decoding, large enough that a
// read costs little beside its bytes.
constexpr size_t kPiece = 256 * 1024;

Status TooManyLines(const std::string& path) {
  return Status::IoError("cannot read " + path, kTooManyLinesReason);
}

// The size of `bytes` up to and with its last line break (CR or LF); 0 when
// it holds none.
size_t UpToLastBreak(std::string_view bytes) {
  for (size_t i = bytes.size(); i > 0; --i) {
    if (bytes[i - 1] == '\n' || bytes[i - 1] == '\r') return i;
  }
  return 0;
}

// The file read to its end into one buffer, `first` (what was read of it
// already, all of it when `at_end`) at its front, then decoded where it lies.
Status ReadWhole(FileReader& reader, std::string_view first, bool at_end, const std::string& path,
                 LineList* list, const std::function<void(std::string_view)>& look,
                 uint64_t* file_bytes) {
  FileBytes bytes;
  const size_t expected =
      at_end ? first.size()
             : std::max(first.size(),
                        static_cast<size_t>(std::min<uint64_t>(reader.SizeAtOpen(), SIZE_MAX)));
  char* data = bytes.Resize(expected);
  AdviseHugePages(data, expected);
  if (!first.empty()) std::memcpy(data, first.data(), first.size());
  size_t filled = first.size();
  while (!at_end) {
    // Space past the expected size tells the end of the file from a file
    // that grew meanwhile, which is read on to its new end.
    if (filled == bytes.size()) bytes.Resize(filled + kPiece);
    const size_t space = bytes.size() - filled;
    size_t got = 0;
    if (Status s = reader.Read({bytes.data() + filled, space}, &got); !s.ok()) return s;
    filled += got;
    at_end = got < space;
  }
  bytes.Resize(filled);
  if (look) look(bytes.view());
  if (file_bytes != nullptr) *file_bytes = filled;
  if (!DecodeTextLines(std::move(bytes), list)) return TooManyLines(path);
  return Status::Ok();
}

}  // namespace

bool DecodeTextLines(FileBytes bytes, LineList* list) {
  const size_t file_size = bytes.size();
  DecodeTextInPlace(&bytes);
  return list->TakeText(std::move(bytes), MostLinesFor(file_size));
}

Status ReadFileLines(FileSystem& fs, const std::string& path, const ReadLimits& limits,
                     LineList* list, const std::function<void(std::string_view)>& look,
                     uint64_t* file_bytes) {
  std::unique_ptr<FileReader> reader;
  if (Status s = fs.OpenToRead(path, limits, &reader); !s.ok()) return s;
  // Uninitialised: every byte of it is read into before it is looked at.
  const std::unique_ptr<char[]> buffer(new char[kPiece]);
  size_t held = 0;
  if (Status s = reader->Read({buffer.get(), kPiece}, &held); !s.ok()) return s;
  // A read gives less than its buffer only at the end of the file.
  bool at_end = held < kPiece;
  if (!LooksLikeRtf({buffer.get(), held})) {
    return ReadWhole(*reader, {buffer.get(), held}, at_end, path, list, look, file_bytes);
  }
  if (look) look({buffer.get(), held});

  // The text is never longer than the document: space for all of it is
  // asked for at once, and only what the text fills takes memory.
  const uint64_t expected = std::min<uint64_t>(reader->SizeAtOpen(), limits.max_size);
  FileBytes text;
  AdviseHugePages(text.Resize(static_cast<size_t>(expected) + RtfStreamDecoder::kSpareBytes),
                  static_cast<size_t>(expected));
  text.Clear();
  RtfStreamDecoder decoder;
  std::string tail;  // what follows the document's closing brace
  uint64_t total = held;
  for (;;) {
    // Once the document has ended, what follows is kept as it is read.
    const size_t cut = at_end || decoder.done() ? held : UpToLastBreak({buffer.get(), held});
    if (cut == 0 && !at_end) {
      // A whole buffer without a line break.
      std::unique_ptr<FileReader> again;
      if (Status s = fs.OpenToRead(path, limits, &again); !s.ok()) return s;
      return ReadWhole(*again, {}, false, path, list, nullptr, file_bytes);
    }
    const size_t taken = decoder.done() ? 0 : decoder.Decode({buffer.get(), cut}, &text);
    tail.append(buffer.get() + taken, cut - taken);
    held -= cut;
    if (held > 0) std::memmove(buffer.get(), buffer.get() + cut, held);
    if (at_end) break;
    size_t got = 0;
    if (Status s = reader->Read({buffer.get() + held, kPiece - held}, &got); !s.ok()) return s;
    total += got;
    held += got;
    at_end = held < kPiece;
  }
  if (file_bytes != nullptr) *file_bytes = total;
  const std::string_view decoded = text.view();
  const std::string after =
      TextAfterDocument(tail, decoded.empty() || decoded.back() == '\n' || decoded.back() == '\r');
  if (!after.empty()) text.Append(after);
  if (!list->TakeText(std::move(text), MostLinesFor(total))) return TooManyLines(path);
  return Status::Ok();
}

}  // namespace sobesednik
