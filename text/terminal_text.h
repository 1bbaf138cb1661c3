// Text for the terminal: nothing the program prints can drive the terminal.
//
// Replies, idle remarks, entries, keys and file names come from files that
// anybody who can write the knowledge folder or the exchange file may have
// filled with escape sequences, and arguments and paths echoed in messages
// come from whoever started the program; printed as they are, those would set
// the terminal's title, clear its screen or worse. The console, the knowledge
// commands and the program's own messages pass everything they print through
// here on its way out. The files keep their bytes: only what is shown
// changes.
#pragma once

#include <string>
#include <string_view>

namespace sobesednik {

// What stands on screen for a character that may not be printed.
inline constexpr std::string_view kStandIn = "\xEF\xBF\xBD";  // U+FFFD

// `utf8` with every C0 control character (U+0000 to U+001F, line breaks and
// tabs included), DEL (U+007F) and C1 control character (U+0080 to U+009F)
// replaced by U+FFFD, as is every byte that is not part of a well-formed
// UTF-8 sequence. Cannot fail.
std::string TerminalText(std::string_view utf8);

// The same for CP1251 text, converted to UTF-8 on the way.
std::string TerminalTextOfCp1251(std::string_view cp1251);

// Output of lines for standard output or error: `utf8` as TerminalText shows
// it, but for the line feeds and tabs that lay the lines out, which stay as
// they are (neither moves the cursor anywhere but down a line or to the next
// tab stop). Cannot fail.
std::string TerminalLines(std::string_view utf8);

}  // namespace sobesednik
