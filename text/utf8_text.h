// Checking that a text is well-formed UTF-8, and converting well-formed
// UTF-8 to CP1251 in place, many bytes a step where the processor allows
// (utf8_block_loops.h) and one character a step everywhere else.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/simd_choice.h"

namespace sobesednik {

// IsValidUtf8 (cp1251.h) with the given loop, for tests and benchmarks that
// compare them. A loop the processor cannot run is replaced by kByte.
bool IsValidUtf8(std::string_view bytes, SimdChoice loop);

// Writes the CP1251 text of the well-formed UTF-8 `utf8` to `out`, dropping
// the characters CP1251 cannot hold, and returns its size. `out` may be
// `utf8.data()` or lie before it in the same buffer (the text is then
// converted in place: the output never runs ahead of the input), or another
// buffer of utf8.size() bytes. Of UTF-8 that is not well-formed, each byte
// that starts no well-formed sequence is dropped too. A loop the processor
// cannot run is replaced by kByte.
size_t WellFormedUtf8ToCp1251(std::string_view utf8, char* out,
                              SimdChoice loop = SimdChoice::kAuto);

}  // namespace sobesednik
