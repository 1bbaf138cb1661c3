// LineList: an ordered list of CP1251 text lines numbered from 0.
//
// One set of rules serves the dialogue view, the transcript, the built-in word
// lists and the scratch lists through which knowledge files are read and
// written. Reading an index out of range gives the empty string; appending a
// text that holds line breaks adds one line per piece.
//
// A list made from a text keeps that text in one block with an index of
// where each line starts (four bytes a line): a line is a view of the block,
// not a string of its own, so a file of a million lines costs its decoded
// bytes and four megabytes. The list's own edits are kept beside the block:
// appended lines go to a second block of the list's own, and the order of the
// lines is a short sequence of runs over the two blocks, so removing a line
// splits a run and moving one to the end is a removal and an append. When
// removed lines come to outweigh the live ones, the list packs its lines
// into a fresh block.
//
// Copies share all of this until one of them changes (the change then copies
// the runs and the list's own block, never the block it was made from), so a
// list of a million lines kept by the knowledge folder can be handed to a
// scratch list at no cost and still behave as a value. A list serves one
// thread at a time: reading a line notes where it was found, so that the next
// line is found at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_bytes.h"

namespace sobesednik {

// The most lines a list made from a file of `file_bytes` bytes may hold: one
// for every two bytes, plus 12 Mi. The index then takes at most twice the
// file plus 48 MiB, so the file's bytes and its lines stay within three times
// the file plus 50 MB, however the bytes are shaped.
size_t MostLinesFor(uint64_t file_bytes);

// The reason of a file refused for holding more lines than MostLinesFor.
inline constexpr const char* kTooManyLinesReason =
    "the file holds more lines than a file of its size may";

class LineList {
 public:
  LineList() = default;
  // The lines given, one for each string (which must hold no line break).
  explicit LineList(const std::vector<std::string>& lines);

  int Count() const { return state_ ? static_cast<int>(state_->count) : 0; }

  // The line at `index` without its line break; the empty string for an index
  // outside 0 to Count() - 1, a negative one included. The view is valid
  // until this list, or the list it was copied from, changes or goes.
  std::string_view Entry(int index) const;

  // Adds `text` at the end, split at its line breaks (CR LF, CR or LF): every
  // piece becomes one line, the piece after the last break included. So a text
  // that ends in a line break adds an empty line after its other pieces, and
  // the empty text adds one empty line. Cannot fail short of running out of
  // memory (std::bad_alloc, or std::length_error past 4 GiB of lines).
  void Append(std::string_view text);

  // Removes the line at `index`; the lines after it move up. An index out of
  // range does nothing.
  void Remove(int index);

  void Clear() { state_.reset(); }

  // Replaces the whole content with `text` split at its line breaks; a final
  // line break, or an empty text, adds no empty line. The text is copied.
  void SetText(std::string_view text);

  // Replaces the whole content with the lines of `text`, as SetText does,
  // taking its bytes without copying them. When the text holds more than
  // `most_lines` lines returns false and leaves the list unchanged, having
  // taken no memory for the index.
  bool TakeText(FileBytes text, size_t most_lines);

  // Every line followed by CR LF; the empty string when there is no line.
  std::string JoinedText() const;

  // A string for every line: for small lists and for tests, never for a
  // knowledge file's lines on the paths that load, walk or save it.
  std::vector<std::string> CopyLines() const;

  // The bytes of all lines together, their line breaks left out.
  uint64_t TextBytes() const { return state_ ? state_->text_bytes : 0; }

  // Whether this list and `other` hold the very same lines in memory.
  bool SharesLinesWith(const LineList& other) const {
    return state_ != nullptr && state_ == other.state_;
  }

 private:
  // Lines kept in one run of bytes: line i is from starts[i] up to
  // starts[i + 1], its line break (CR LF, CR or LF) cut off the end.
  struct Block {
    FileBytes text;
    std::vector<uint32_t> starts;

    uint32_t count() const { return starts.empty() ? 0 : static_cast<uint32_t>(starts.size() - 1); }
    std::string_view Line(uint32_t i) const {
      const char* t = text.data();
      const uint32_t begin = starts[i];
      uint32_t end = starts[i + 1];
      if (end > begin && t[end - 1] == '\n') --end;
      if (end > begin && t[end - 1] == '\r') --end;
      return {t + begin, end - begin};
    }
  };

  // `count` lines of one block from its line `first` on.
  struct Run {
    bool own;
    uint32_t first;
    uint32_t count;
  };

  struct State {
    State() = default;
    State(const State& other);

    std::shared_ptr<const Block> base;  // the text the list was made from
    Block own;                          // appended lines, each ended by LF
    std::vector<Run> runs;              // the lines in order
    std::vector<uint32_t> run_ends;     // the number of lines up to each run's end
    uint32_t count = 0;
    uint64_t text_bytes = 0;     // of the lines now in the list
    uint64_t removed_bytes = 0;  // of the lines removed since the last packing
  };

  // The state, held by this list alone.
  State& Own();
  // Packs every line into a fresh block of its own.
  void Pack();
  void RecountFrom(size_t run);

  std::shared_ptr<State> state_;
  // The run where the last line read was found.
  mutable size_t hint_ = 0;
};

}  // namespace sobesednik
