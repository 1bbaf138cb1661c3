// Reading a knowledge file's lines from disk.
//
// An RTF document, the form the program saves every file in, is decoded as
// it is read: its bytes pass a piece at a time through one small buffer that
// stays in the processor's cache, and only its text, about a third of the
// document when the text is Cyrillic, takes fresh memory. Any other file is
// read whole and decoded where it lies (decode_text.h). Either way the lines
// are those DecodeTextLines makes of the file's bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "knowledge/line_list.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace sobesednik {

// The lines of a file whose bytes are `bytes`, into *list: the bytes are
// decoded in place, as DecodeText decodes them, and split as
// LineList::SetText splits them, the list keeping the decoded text without a
// copy. When the text holds more lines than MostLinesFor(bytes.size())
// allows, returns false (kTooManyLinesReason says why) and leaves *list
// unchanged.
bool DecodeTextLines(FileBytes bytes, LineList* list);

// Reads the file at `path` through `fs` within `limits` and makes its lines
// *list, as DecodeTextLines makes them of the file's bytes. When `look`
// is given, it is called once with the bytes before they are decoded: the
// whole file, or of an RTF document only its first piece, which is enough
// to tell the file's form. When `file_bytes` is given it is set to the size
// of the file as read.
//
// On failure leaves *list unchanged and returns an IoError: the file
// system's, with its reason, or for a file of more lines than
// MostLinesFor(its size) allows, one whose reason is kTooManyLinesReason.
Status ReadFileLines(FileSystem& fs, const std::string& path, const ReadLimits& limits,
                     LineList* list, const std::function<void(std::string_view)>& look = nullptr,
                     uint64_t* file_bytes = nullptr);

}  // namespace sobesednik
