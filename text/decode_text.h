// Turning the bytes of a knowledge file into CP1251 text, whatever form the
// file was saved in.
//
// An RTF document gives its text, and what follows its closing brace (a note
// someone appended) gives lines of plain text after it; any other file is
// plain text. Plain text is
// CP1251, except a file that is valid UTF-8 and holds non-ASCII characters (what
// text editors on this platform save), which is converted to CP1251 with "?"
// for what CP1251 cannot hold. A UTF-8 byte order mark is dropped.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_bytes.h"

namespace sobesednik {

// The CP1251 text of a file's bytes. Line ends are left as they stand (CR LF,
// a lone CR or a lone LF); the line list splits at any of them.
std::string DecodeText(std::string_view bytes);

// The same into *text, reusing its memory.
void DecodeText(std::string_view bytes, std::string* text);

// Decodes *bytes where they lie, as DecodeText decodes them, leaving
// *bytes the CP1251 text (never longer than the file). Cannot fail.
void DecodeTextInPlace(FileBytes* bytes);

// The text that the bytes after an RTF document's closing brace, `tail`,
// add to the document's text: nothing when they are only blanks, line breaks,
// NUL or Ctrl+Z bytes; else their plain text (as DecodeText decodes a
// file) without the line break right after the brace, led by a line feed when
// the document's text does not end a line (`ends_line` false). Never longer
// than `tail` and one byte more.
std::string TextAfterDocument(std::string_view tail, bool ends_line);

}  // namespace sobesednik
