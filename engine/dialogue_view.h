// DialogueView: the conversation as the user sees it, one coloured line per
// entry.
//
// The engine keeps the lines and their colours; a front end that shows them
// watches through DialogueViewObserver and mirrors every change. Line rules are
// those of LineList: an index out of range reads as the empty string. The
// view keeps the most recent kMaxLines lines: adding past that removes the
// first line, so a run of any length takes bounded memory while the newest
// lines, the ones "<" takes back, stay.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace sobesednik {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour of a colour code: 1 silver, 2 black, 3 white, 4 yellow, 5 red,
// 6 blue. Any other code has no colour; returns false then.
bool ColourOfCode(uint8_t code, Rgb* colour);

inline constexpr Rgb kTeal{0, 128, 128};

class DialogueViewObserver {
 public:
  virtual ~DialogueViewObserver() = default;
  // A line was added at the end, in `colour`.
  virtual void LineAdded(const std::string& text, Rgb colour) = 0;
  // The line at `index` was removed.
  virtual void LineRemoved(int index) = 0;
  // Every line was removed.
  virtual void Cleared() = 0;
};

class DialogueView {
 public:
  // The most lines the view keeps.
  static constexpr int kMaxLines = 10'000;

  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& Line(int index) const;
  Rgb LineColour(int index) const;

  // The colour of the lines added from now on (black at start).
  void SetColour(Rgb colour) { colour_ = colour; }
  // Sets the colour of a colour code; a code without a colour changes nothing.
  void SetColourFromCode(uint8_t code);
  Rgb colour() const { return colour_; }

  // Adds `text` at the end in the current colour, one line per piece between
  // its line breaks; then removes the first lines while there are more than
  // kMaxLines, telling the observer of each.
  void Add(std::string_view text);
  // Removes the line at `index`; out of range does nothing.
  void Remove(int index);
  void Clear();

  // At most one observer; null to stop watching. It must outlive the view or
  // be removed first.
  void SetObserver(DialogueViewObserver* observer) { observer_ = observer; }

 private:
  std::deque<std::string> lines_;
  std::deque<Rgb> colours_;
  Rgb colour_{0, 0, 0};
  DialogueViewObserver* observer_ = nullptr;
};

}  // namespace sobesednik
