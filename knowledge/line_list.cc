// LineList: lines as views of one block of text and an index of their
// starts, the list's own edits as runs over that block and a block of its
// own; splitting at CR LF, CR or LF, and joining.
#include "knowledge/line_list.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "text/line_breaks.h"

namespace sobesednik {
namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Removed lines may outweigh the live ones by this much before the list
// packs its lines into a fresh block.
constexpr uint64_t kPackSlack = 64 * 1024;

// The index of the first CR or LF in `text` from `from` on, or its size.
// Eight bytes at a time: lines are long and breaks are rare.
size_t NextBreak(std::string_view text, size_t from) {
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

void CheckOffset(uint64_t offset) {
  if (offset > UINT32_MAX) throw std::length_error("a line list holds at most 4 GiB of text");
}

}  // namespace

size_t MostLinesFor(uint64_t file_bytes) {
  return static_cast<size_t>(file_bytes / 2 + (uint64_t{12} << 20));
}

LineList::State::State(const State& other)
    : base(other.base),
      runs(other.runs),
      run_ends(other.run_ends),
      count(other.count),
      text_bytes(other.text_bytes),
      removed_bytes(other.removed_bytes) {
  own.text.Assign(other.own.text.view());
  own.starts = other.own.starts;
}

LineList::LineList(const std::vector<std::string>& lines) {
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 1;
  FileBytes text;
  char* o = text.Resize(size);
  for (const std::string& line : lines) {
    std::memcpy(o, line.data(), line.size());
    o += line.size();
    *o++ = '\n';
  }
  static_cast<void>(TakeText(std::move(text), SIZE_MAX));
}

LineList::State& LineList::Own() {
  if (!state_) {
    state_ = std::make_shared<State>();
  } else if (state_.use_count() > 1) {
    state_ = std::make_shared<State>(*state_);
  }
  return *state_;
}

std::string_view LineList::Entry(int index) const {
  if (index < 0 || index >= Count()) return {};
  const State& s = *state_;
  const auto line = static_cast<uint32_t>(index);
  size_t r = hint_;
  if (r >= s.runs.size() || line >= s.run_ends[r] || (r > 0 && line < s.run_ends[r - 1])) {
    r = static_cast<size_t>(std::upper_bound(s.run_ends.begin(), s.run_ends.end(), line) -
                            s.run_ends.begin());
    hint_ = r;
  }
  const Run& run = s.runs[r];
  const uint32_t within = line - (r > 0 ? s.run_ends[r - 1] : 0);
  return (run.own ? s.own : *s.base).Line(run.first + within);
}

void LineList::Append(std::string_view text) {
  State& s = Own();
  // A text read from this very list is copied first: the block it lies in
  // may move as it grows.
  std::string copy;
  const char* own = s.own.text.data();
  if (own != nullptr && text.data() >= own && text.data() < own + s.own.text.size()) {
    copy.assign(text);
    text = copy;
  }
  if (s.own.starts.empty()) s.own.starts.push_back(0);
  SplitLines(text, [&s](std::string_view piece) {
    CheckOffset(uint64_t{s.own.text.size()} + piece.size() + 1);
    s.own.text.Append(piece);
    s.own.text.Append("\n");
    const uint32_t line = s.own.count();
    s.own.starts.push_back(static_cast<uint32_t>(s.own.text.size()));
    if (!s.runs.empty() && s.runs.back().own && s.runs.back().first + s.runs.back().count == line) {
      ++s.runs.back().count;
      ++s.run_ends.back();
    } else {
      s.runs.push_back({true, line, 1});
      s.run_ends.push_back(s.count + 1);
    }
    ++s.count;
    s.text_bytes += piece.size();
  });
}

void LineList::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  const uint64_t removed = Entry(index).size();
  State& s = Own();
  const auto line = static_cast<uint32_t>(index);
  const auto r = static_cast<size_t>(std::upper_bound(s.run_ends.begin(), s.run_ends.end(), line) -
                                     s.run_ends.begin());
  Run& run = s.runs[r];
  const uint32_t within = line - (r > 0 ? s.run_ends[r - 1] : 0);
  if (run.count == 1) {
    s.runs.erase(s.runs.begin() + static_cast<std::ptrdiff_t>(r));
    s.run_ends.erase(s.run_ends.begin() + static_cast<std::ptrdiff_t>(r));
  } else if (within == 0) {
    ++run.first;
    --run.count;
  } else if (within + 1 == run.count) {
    --run.count;
  } else {
    const Run tail{run.own, run.first + within + 1, run.count - within - 1};
    run.count = within;
    s.runs.insert(s.runs.begin() + static_cast<std::ptrdiff_t>(r) + 1, tail);
    s.run_ends.insert(s.run_ends.begin() + static_cast<std::ptrdiff_t>(r) + 1, 0);
  }
  --s.count;
  s.text_bytes -= removed;
  s.removed_bytes += removed + 1;
  RecountFrom(r);
  if (s.removed_bytes > s.text_bytes + kPackSlack) Pack();
}

void LineList::RecountFrom(size_t run) {
  State& s = *state_;
  for (size_t r = run; r < s.runs.size(); ++r) {
    s.run_ends[r] = (r > 0 ? s.run_ends[r - 1] : 0) + s.runs[r].count;
  }
}

void LineList::Pack() {
  const uint64_t size = TextBytes() + static_cast<uint64_t>(Count());
  CheckOffset(size);
  FileBytes text;
  char* const start = text.Resize(static_cast<size_t>(size));
  char* o = start;
  for (int i = 0; i < Count(); ++i) {
    const std::string_view line = Entry(i);
    if (!line.empty()) std::memcpy(o, line.data(), line.size());
    o += line.size();
    *o++ = '\n';
  }
  static_cast<void>(TakeText(std::move(text), SIZE_MAX));
}

void LineList::SetText(std::string_view text) {
  static_cast<void>(TakeText(FileBytes(text), SIZE_MAX));
}

bool LineList::TakeText(FileBytes text, size_t most_lines) {
  const std::string_view view = text.view();
  const LineBreaks breaks = CountLineBreaks(view);
  // The empty remainder after a final line break is no line.
  const bool open_end = !view.empty() && view.back() != '\r' && view.back() != '\n';
  const size_t count = breaks.count + (open_end ? 1 : 0);
  if (count > most_lines) return false;
  if (count == 0) {
    state_.reset();
    return true;
  }
  CheckOffset(view.size());
  auto block = std::make_shared<Block>();
  // The line ends need one offset of space past the last.
  block->starts.resize(breaks.count + 2);
  block->starts[0] = 0;
  uint32_t* end = WriteLineEnds(view, block->starts.data() + 1);
  if (open_end) *end++ = static_cast<uint32_t>(view.size());
  block->starts.resize(static_cast<size_t>(end - block->starts.data()));
  text.ShrinkToFit();
  block->text = std::move(text);

  auto state = std::make_shared<State>();
  state->count = block->count();
  state->text_bytes = block->text.size() - breaks.bytes;
  state->runs.push_back({false, 0, state->count});
  state->run_ends.push_back(state->count);
  state->base = std::move(block);
  state_ = std::move(state);
  hint_ = 0;
  return true;
}

std::string LineList::JoinedText() const {
  std::string joined;
  joined.reserve(TextBytes() + 2 * static_cast<uint64_t>(Count()));
  for (int i = 0; i < Count(); ++i) {
    joined += Entry(i);
    joined += "\r\n";
  }
  return joined;
}

std::vector<std::string> LineList::CopyLines() const {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) lines.emplace_back(Entry(i));
  return lines;
}

}  // namespace sobesednik
