// Letter case of Latin letters only, as file names on disk are matched: the
// folder finds "Base\Words.Dat" as base/words.dat, while Cyrillic and every
// other byte must match exactly.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace sobesednik {

// `c` with A to Z made a to z; every other byte as it is.
inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// `text` with A to Z made a to z.
inline std::string AsciiLower(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

// Whether `a` and `b` are equal but for the case of Latin letters.
inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

}  // namespace sobesednik
