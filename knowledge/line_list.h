// LineList: an ordered list of CP1251 text lines numbered from 0.
//
// One set of rules serves the dialog view, the transcript, the built-in word
// lists and the scratch lists through which knowledge files are read and
// written. Reading an index out of range gives the empty string; appending a
// text that holds line breaks adds one line per piece.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sobesednik {

class LineList {
 public:
  LineList() = default;
  explicit LineList(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  int Count() const { return static_cast<int>(lines_.size()); }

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

  void Clear() { lines_.clear(); }

  // Replaces the whole content with `text` split at its line breaks; a final
  // line break, or an empty text, adds no empty line.
  void SetText(std::string_view text);

  // Every line followed by CR LF; the empty string when there is no line.
  std::string JoinedText() const;

  const std::vector<std::string>& lines() const { return lines_; }
  std::vector<std::string>& mutable_lines() { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace sobesednik
