// Reading the text of a Rich Text Format document.
//
// The reader takes what real RTF writers produce, not only what this program
// writes: font, colour and style tables, "\'hh" escapes, "\par", "\line",
// "\tab", "\uN" with its "\ucN" fallback, "\*" destinations, "\binN" and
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
// "\page", "\row") ended by a line feed. A "\uN" that CP1251 cannot hold
// gives the fallback text the writer put after it ("\u8198\'20" a blank);
// such a character without a fallback, and one of the document's code page
// that CP1251 lacks, becomes "?". Text of destinations
// (font and colour tables, stylesheets, pictures, "\*" groups, document
// information, headers and footers) is left out.
std::string DecodeRtf(std::string_view rtf);

// The same into *text, reusing its memory: a caller that decodes large
// documents again and again keeps one buffer instead of taking fresh pages.
void DecodeRtf(std::string_view rtf, std::string* text);

// DecodeRtf with the given loop, for tests and benchmarks that compare them.
// A loop the processor cannot run is replaced by kByte. When `document_size`
// is given it is set to the size of the document: the bytes up to and with
// the brace that closes it, all of them when none does. What follows that
// brace is no part of the document and gives none of its text.
void DecodeRtf(std::string_view rtf, std::string* text, SimdChoice loop,
               size_t* document_size = nullptr);

// DecodeRtf in place: the text of the `size` bytes at `rtf` is written over
// them from `rtf` on, and its size returned; the bytes after it are left
// undefined, but those after the document (*document_size on, as DecodeRtf
// sets it) stay as they were. Never fails, and takes no memory beyond a few
// small tables.
size_t DecodeRtfInPlace(char* rtf, size_t size, SimdChoice loop = SimdChoice::kAuto,
                        size_t* document_size = nullptr);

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
  // which holds the text of the pieces before it and nothing else. Space for
  // the piece's size and kSpareBytes bytes more is asked of *text first (its
  // text is never longer than the piece). Returns how many bytes of the
  // piece belong to the document: all of them until the brace that closes
  // it, which is the last it takes. Cannot fail short of running out of
  // memory (std::bad_alloc).
  size_t Decode(std::string_view piece, FileBytes* text);

  // Whether the brace that closes the document has come: whatever follows
  // it gives none of the document's text.
  bool done() const;

  // The space asked of the text beyond its size and the piece's.
  static constexpr size_t kSpareBytes = 128;

 private:
  std::unique_ptr<rtf::Decoder> decoder_;
};

}  // namespace sobesednik
