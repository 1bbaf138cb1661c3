// LineList: an ordered list of CP1251 text lines numbered from 0.
//
// One set of rules serves the dialog view, the transcript, the built-in word
// lists and the scratch lists through which knowledge files are read and
// written. Reading an index out of range gives the empty string; appending a
// text that holds line breaks adds one line per piece.
//
// Copies share their lines until one of them changes (the change then copies
// them first), so a list of a million lines kept by the knowledge folder can
// be handed to a scratch list at no cost and still behave as a value.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sobesednik {

class LineList {
 public:
  using Lines = std::vector<std::string>;

  LineList() = default;
  explicit LineList(Lines lines) : lines_(std::make_shared<Lines>(std::move(lines))) {}

  int Count() const { return static_cast<int>(lines().size()); }

  // The line at `index` without its line break; the empty string for an index
  // outside 0 to Count() - 1, a negative one included.
  const std::string& Entry(int index) const;

  // Adds `text` at the end, split at its line breaks (CR LF, CR or LF): every
  // piece becomes one line, the piece after the last break included. So a text
  // that ends in a line break adds an empty line after its other pieces, and
  // the empty text adds one empty line.
  void Append(std::string_view text);

  // Removes the line at `index`; the lines after it move up. An index out of
  // range does nothing.
  void Remove(int index);

  void Clear() { lines_.reset(); }

  // Replaces the whole content with `text` split at its line breaks; a final
  // line break, or an empty text, adds no empty line.
  void SetText(std::string_view text);

  // Every line followed by CR LF; the empty string when there is no line.
  std::string JoinedText() const;

  const Lines& lines() const { return lines_ ? *lines_ : kNoLines; }
  // The lines to change in place; copied first if another list shares them.
  Lines& mutable_lines() { return Own(); }

  // Whether this list and `other` hold the very same lines in memory.
  bool SharesLinesWith(const LineList& other) const {
    return lines_ != nullptr && lines_ == other.lines_;
  }

 private:
  static const Lines kNoLines;

  // The lines, held by this list alone.
  Lines& Own();

  // Never changed while another list shares it: Own() copies it first.
  std::shared_ptr<Lines> lines_;
};

}  // namespace sobesednik
