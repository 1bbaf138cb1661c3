// Reading the text of a Rich Text Format document.
//
// The reader takes what real RTF writers produce, not only what this program
// writes: font, colour and style tables, "\'hh" escapes, "\par", "\line",
// "\tab", "\uN" with "\ucN" fallback skipping, "\*" destinations, "\binN" and
// nested groups. It never fails, never recurses and runs in time linear in the
// input: malformed or truncated input gives whatever text could be read.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_bytes.h"
#include "text/simd_choice.h"

namespace sobesednik {

namespace rtf {
class Decoder;
}

// True when `bytes` is an RTF document: it starts with "{\rtf" (after an
// optional UTF-8 byte order mark and leading white space).
bool LooksLikeRtf(std::string_view bytes);

// The document's text in CP1251, each paragraph ("\par", "\line", "\sect",
// "\page", "\row") ended by a line feed. Characters the document's code page
// or "\uN" gives that CP1251 cannot hold become "?". Text of destinations
// (font and colour tables, stylesheets, pictures, "\*" groups, document
// information, headers and footers) is left out.
std::string DecodeRtf(std::string_view rtf);

// The same into *text, reusing its memory: a caller that decodes large
// documents again and again keeps one buffer instead of taking fresh pages.
void DecodeRtf(std::string_view rtf, std::string* text);

// DecodeRtf with the given loop, for tests and benchmarks that compare them.
// A loop the processor cannot run is replaced by kByte.
void DecodeRtf(std::string_view rtf, std::string* text, SimdChoice loop);

// DecodeRtf in place: the text of the `size` bytes at `rtf` is written over
// them from `rtf` on, and its size returned; the bytes after it are left
// undefined. Never fails, and takes no memory beyond a few small tables.
size_t DecodeRtfInPlace(char* rtf, size_t size, SimdChoice loop = SimdChoice::kAuto);

// DecodeRtf for a document read a piece at a time, so that the document is
// never whole in memory: each piece is decoded as it comes, its text
// appended to the text of the pieces before it. The pieces together give
// the text DecodeRtf gives of the whole, provided that every piece but the
// last ends right after a line break of the source (CR or LF), which no
// token but the data of "\binN" holds. Never fails.
class RtfStreamDecoder {
 public:
  explicit RtfStreamDecoder(SimdChoice loop = SimdChoice::kAuto);
  ~RtfStreamDecoder();
  RtfStreamDecoder(const RtfStreamDecoder&) = delete;
  RtfStreamDecoder& operator=(const RtfStreamDecoder&) = delete;

  // Decodes the next piece of the document and appends its text to *text,
  // which holds the text of the pieces before it and nothing else. Room for
  // the piece's size and kSpareBytes bytes more is asked of *text first (its
  // text is never longer than the piece). Cannot fail short of running out
  // of memory (std::bad_alloc).
  void Decode(std::string_view piece, FileBytes* text);

  // Whether the brace that closes the document has come: whatever follows
  // it gives no text.
  bool done() const;

  // The room asked of the text beyond its size and the piece's.
  static constexpr size_t kSpareBytes = 128;

 private:
  std::unique_ptr<rtf::Decoder> decoder_;
};

}  // namespace sobesednik
