// Finding the line breaks of a text: CR LF, a lone CR and a lone LF, each
// one break.
//
// A knowledge file of a million lines is split once when it is read, so
// this is on the start-up's path: on x86-64 it takes 64 bytes at a time with
// SSE2, which every such processor has, and elsewhere eight bytes at a time
// in ordinary registers. Both give the same results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sobesednik {

// How many line breaks a text holds, and how many bytes they take (two for
// a CR LF, one for the others).
struct LineBreaks {
  size_t count = 0;
  size_t bytes = 0;

  friend bool operator==(const LineBreaks&, const LineBreaks&) = default;
};

// The line breaks of `text`.
LineBreaks CountLineBreaks(std::string_view text);

// Writes to `out`, for each line break of `text` in order, the offset in the
// text of the byte after it (after the LF of a CR LF), and returns the end of
// what it wrote. `out` must have space for CountLineBreaks(text).count + 1
// offsets:
// the one past the last may be written over without being counted. The text
// must be shorter than 4 GiB.
uint32_t* WriteLineEnds(std::string_view text, uint32_t* out);

// The same eight bytes at a time, whatever the processor: what processors
// without SSE2 run, and what tests compare the other with.
LineBreaks CountLineBreaksByWords(std::string_view text);
uint32_t* WriteLineEndsByWords(std::string_view text, uint32_t* out);

}  // namespace sobesednik
