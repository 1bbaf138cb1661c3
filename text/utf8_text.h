// Converting well-formed UTF-8 to CP1251 in place, ASCII eight bytes a step
// and the letters А to я without a table. The check that a text is
// well-formed UTF-8 (IsValidUtf8, cp1251.h) lives beside it.
#pragma once

#include <cstddef>
#include <string_view>

namespace sobesednik {

// Writes the CP1251 text of the well-formed UTF-8 `utf8` to `out`, dropping
// the characters CP1251 cannot hold, and returns its size. `out` may be
// `utf8.data()` or lie before it in the same buffer (the text is then
// converted in place: the output never runs ahead of the input), or another
// buffer of utf8.size() bytes. Of UTF-8 that is not well-formed, each byte
// that starts no well-formed sequence is dropped too.
size_t WellFormedUtf8ToCp1251(std::string_view utf8, char* out);

}  // namespace sobesednik
