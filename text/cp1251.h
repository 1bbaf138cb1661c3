// Code page 1251 (Windows Cyrillic): the one text encoding of the program.
//
// Everything the engine handles is a CP1251 byte string, one byte a character.
// These functions meet the rest of the world: UTF-8 terminals and editors,
// Unicode code points from RTF "\uN" escapes. None of them fails: what CP1251
// cannot hold becomes "?".
#pragma once

#include <string>
#include <string_view>

namespace sobesednik {

// The Unicode code point of a CP1251 byte. The one byte that CP1251 leaves
// undefined (0x98) maps to U+0098, so every byte survives a round trip.
char32_t Cp1251ToUnicode(unsigned char byte);

// The CP1251 byte of a code point, or -1 when CP1251 has no such character.
int UnicodeToCp1251(char32_t code_point);

// CP1251 text as UTF-8.
std::string Cp1251ToUtf8(std::string_view cp1251);

// UTF-8 text as CP1251. A character CP1251 cannot hold, and each byte of an
// invalid UTF-8 sequence, becomes "?".
std::string Utf8ToCp1251(std::string_view utf8);

// The same in place: converts the `size` bytes at `text` and returns the
// size of the CP1251 text now at `text`, which is never longer. Never fails.
size_t Utf8ToCp1251InPlace(char* text, size_t size);

// True when `bytes` is well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view bytes);

}  // namespace sobesednik
