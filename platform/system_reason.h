// The system's reason for a failure, in the program's own encoding.
//
// strerror speaks the user's language in the locale's encoding: UTF-8
// under ru_RU.UTF-8, KOI8-R under ru_RU.KOI8-R. A Status's reason is CP1251
// like every text of the program, and the window's boxes, the console and
// the commands convert it once on its way out, so a reason is converted to
// CP1251 here, where it leaves the system, and nowhere else. (A low-level
// description, which names files as the system does, keeps the system's
// words as they are.)
#pragma once

#include <string>
#include <string_view>

namespace sobesednik {

// The reason for the errno value `error`: strerror's text in CP1251 with
// its first letter small ("no such file or directory", or in a Russian
// locale «нет такого файла или каталога»). Cannot fail.
std::string SystemReason(int error);

// The first letter of the CP1251 `reason` made small: Latin A to Z, the
// Cyrillic capitals А to Я and Ё. Cannot fail.
void LowerFirstLetter(std::string* reason);

#ifndef _WIN32
// `text` in the character encoding `codeset` (as nl_langinfo(CODESET)
// names it) as CP1251: what CP1251 cannot hold, and a byte the encoding does
// not know, becomes "?". Cannot fail.
std::string ReasonInCp1251(std::string_view text, const char* codeset);
#endif

}  // namespace sobesednik
