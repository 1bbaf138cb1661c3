// LineList: splitting and joining lines at CR LF, CR or LF.
#include "knowledge/line_list.h"

#include <cstdint>
#include <cstring>

namespace sobesednik {
namespace {

const std::string kEmpty;

// The index of the first CR or LF in `text` from `from` on, or its size.
// Eight bytes at a time: lines are long and breaks are rare.
size_t NextBreak(std::string_view text, size_t from) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  size_t i = from;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    const uint64_t lf = word ^ (kOnes * '\n');
    const uint64_t cr = word ^ (kOnes * '\r');
    // A zero byte in either means a break in this word.
    if ((((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs) break;
  }
  while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
  return i;
}

// Calls `emit` for every piece of `text` between line breaks, the piece after
// the last break included (it is empty when the text ends in a break).
template <typename Emit>
void SplitLines(std::string_view text, Emit emit) {
  size_t start = 0;
  for (size_t i; (i = NextBreak(text, start)) < text.size(); start = i + 1) {
    emit(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  emit(text.substr(start));
}

}  // namespace

const LineList::Lines LineList::kNoLines;

LineList::Lines& LineList::Own() {
  if (!lines_) {
    lines_ = std::make_shared<Lines>();
  } else if (lines_.use_count() > 1) {
    lines_ = std::make_shared<Lines>(*lines_);
  }
  return *lines_;
}

const std::string& LineList::Entry(int index) const {
  if (index < 0 || index >= Count()) return kEmpty;
  return lines()[static_cast<size_t>(index)];
}

void LineList::Append(std::string_view text) {
  Lines& lines = Own();
  SplitLines(text, [&lines](std::string_view piece) { lines.emplace_back(piece); });
}

void LineList::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  Lines& lines = Own();
  lines.erase(lines.begin() + index);
}

void LineList::SetText(std::string_view text) {
  // Lines shared with another list are let go rather than copied; lines held
  // alone are overwritten in place, so loading a file again reuses their
  // memory instead of freeing and allocating every line.
  if (lines_ && lines_.use_count() > 1) lines_.reset();
  Lines& lines = Own();
  size_t count = 0;
  if (!text.empty()) {
    SplitLines(text, [&lines, &count](std::string_view piece) {
      if (count < lines.size()) {
        lines[count].assign(piece);
      } else {
        lines.emplace_back(piece);
      }
      ++count;
    });
    // The empty remainder after a final line break is no line.
    const char last = text.back();
    if (last == '\r' || last == '\n') --count;
  }
  lines.resize(count);
}

std::string LineList::JoinedText() const {
  size_t size = 0;
  for (const std::string& line : lines()) size += line.size() + 2;
  std::string joined;
  joined.reserve(size);
  for (const std::string& line : lines()) {
    joined += line;
    joined += "\r\n";
  }
  return joined;
}

}  // namespace sobesednik
