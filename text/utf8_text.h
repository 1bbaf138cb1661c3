// Checking that a text is well-formed UTF-8, and converting well-formed
// UTF-8 to CP1251 in place, many bytes a step where the processor allows
// (utf8_block_loops.h) and one character a step everywhere else.
#pragma once

#include <cstddef>
#include <cstdint>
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

// What a text's bytes are as UTF-8: how many characters beyond ASCII are
// well-formed and how many bytes start no well-formed sequence (bad bytes).
// Tallies of consecutive pieces that cut no character add up.
struct Utf8Tally {
  uint64_t characters = 0;      // well-formed sequences of two bytes or more
  uint64_t bad_bytes = 0;       // bytes that start no well-formed sequence
  size_t first_bad = SIZE_MAX;  // offset of the first bad byte; SIZE_MAX for none
};

// The tally of `bytes`.
Utf8Tally TallyUtf8(std::string_view bytes);

// How many well-formed characters beyond ASCII a text needs for each bad
// byte in it to be read as UTF-8. A CP1251 text with Cyrillic letters is
// nearly all bad bytes (a letter's byte is seldom followed by what would
// continue a sequence), while a UTF-8 text that a stray byte spoilt has
// thousands of characters to each such byte: twenty to one parts them with
// room on both sides, and a line or two of Russian in UTF-8 is enough to
// keep one stray byte from making the text CP1251.
inline constexpr uint64_t kUtf8CharactersPerBadByte = 20;

// Whether a text of tally `tally` is UTF-8, its bad bytes to be dropped
// (WellFormedUtf8ToCp1251 drops them): it has no bad byte, or at least
// kUtf8CharactersPerBadByte well-formed characters beyond ASCII for each.
// Otherwise it is CP1251.
inline bool ReadsAsUtf8(const Utf8Tally& tally) {
  return tally.bad_bytes == 0 || tally.characters >= tally.bad_bytes * kUtf8CharactersPerBadByte;
}

}  // namespace sobesednik
