// LineList: splitting and joining lines at CR LF, CR or LF.
#include "knowledge/line_list.h"

namespace sobesednik {
namespace {

const std::string kEmpty;

// Calls `emit` for every piece of `text` between line breaks, the piece after
// the last break included (it is empty when the text ends in a break).
template <typename Emit>
void SplitLines(std::string_view text, Emit emit) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    emit(text.substr(start, i - start));
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  emit(text.substr(start));
}

}  // namespace

const std::string& LineList::Entry(int index) const {
  if (index < 0 || index >= Count()) return kEmpty;
  return lines_[static_cast<size_t>(index)];
}

void LineList::Append(std::string_view text) {
  SplitLines(text, [this](std::string_view piece) { lines_.emplace_back(piece); });
}

void LineList::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  lines_.erase(lines_.begin() + index);
}

void LineList::SetText(std::string_view text) {
  lines_.clear();
  if (text.empty()) return;
  Append(text);
  // The empty remainder after a final line break is no line.
  const char last = text.back();
  if (last == '\r' || last == '\n') lines_.pop_back();
}

std::string LineList::JoinedText() const {
  size_t size = 0;
  for (const std::string& line : lines_) size += line.size() + 2;
  std::string joined;
  joined.reserve(size);
  for (const std::string& line : lines_) {
    joined += line;
    joined += "\r\n";
  }
  return joined;
}

}  // namespace sobesednik
