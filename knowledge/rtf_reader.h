// Reading the text of a Rich Text Format document.
//
// The reader takes what real RTF writers produce, not only what this program
// writes: font, colour and style tables, "\'hh" escapes, "\par", "\line",
// "\tab", "\uN" with "\ucN" fallback skipping, "\*" destinations, "\binN" and
// nested groups. It never fails, never recurses and runs in time linear in the
// input: malformed or truncated input gives whatever text could be read.
#pragma once

#include <string>
#include <string_view>

#include "knowledge/codec_loop.h"

namespace sobesednik {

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

// The loop that takes the bulk of a document's text (codec_loop.h): every
// loop gives the same text.
using RtfLoop = CodecLoop;

// DecodeRtf with the given loop, for tests and benchmarks that compare them.
// A loop the processor cannot run is replaced by kByte.
void DecodeRtf(std::string_view rtf, std::string* text, RtfLoop loop);

// DecodeRtf in place: the text of the `size` bytes at `rtf` is written over
// them from `rtf` on, and its size returned; the bytes after it are left
// undefined. Never fails, and takes no memory beyond a few small tables.
size_t DecodeRtfInPlace(char* rtf, size_t size, RtfLoop loop = RtfLoop::kAuto);

}  // namespace sobesednik
