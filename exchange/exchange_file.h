// The exchange file through which two copies of the program converse: one
// line of CP1251 text ended by CR LF, the last reply a copy gave.
//
// The path is the text of the editor's path field, in CP1251, relative to the
// working folder unless it starts with a separator; "\" and "/" both separate
// folders. Messages name the path as the field holds it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/status.h"

namespace sobesednik {

// The default path field: "Txt.Dat" in the working folder, beside "Base".
inline constexpr const char* kDefaultExchangePath = "Txt.Dat";

// The largest exchange file that is read; a larger one is refused.
inline constexpr uint64_t kMaxExchangeFileSize = 64 << 10;

// The system path of a path field's text.
std::string ExchangeSystemPath(std::string_view field_path);

// Reads the exchange file into *text, every line break (CR LF, a lone CR or
// a lone LF) made CR LF: no more than the size it had when opened. Opening
// never waits. On failure (no such file, a symbolic link, not a regular file
// such as a FIFO, larger than kMaxExchangeFileSize) returns
// "Cannot open file <field_path>" with the reason and leaves *text alone.
Status ReadExchangeFile(FileSystem& fs, std::string_view field_path, std::string* text);

// Replaces the exchange file with `text` atomically, so the other copy reads
// the old reply or the new one and never part of one. Only a regular file or
// nothing at the path is replaced: a symbolic link ("a symbolic link", which
// could point at any of the owner's files), a FIFO, a device or a folder
// ("not a regular file") is refused and left as it is. On failure (those, an
// empty path, a missing folder, no right to write, a read-only file) returns
// "Cannot create file <field_path>" with the reason.
Status WriteExchangeFile(FileSystem& fs, std::string_view field_path, std::string_view text);

}  // namespace sobesednik
