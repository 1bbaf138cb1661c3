// DialogueView: lines, their colours, and telling the observer.
#include "engine/dialogue_view.h"

#include "knowledge/line_list.h"

namespace sobesednik {

bool ColourOfCode(uint8_t code, Rgb* colour) {
  switch (code) {
    case 1:
      *colour = {192, 192, 192};
      return true;
    case 2:
      *colour = {0, 0, 0};
      return true;
    case 3:
      *colour = {255, 255, 255};
      return true;
    case 4:
      *colour = {255, 255, 0};
      return true;
    case 5:
      *colour = {255, 0, 0};
      return true;
    case 6:
      *colour = {0, 0, 255};
      return true;
    default:
      return false;
  }
}

const std::string& DialogueView::Line(int index) const {
  // The static empty string keeps the returned reference valid after the call, even out of range.
  static const std::string kEmpty;
  if (index < 0 || index >= Count()) return kEmpty;
  return lines_[static_cast<size_t>(index)];
}

Rgb DialogueView::LineColour(int index) const {
  if (index < 0 || index >= Count()) return {};
  return colours_[static_cast<size_t>(index)];
}

void DialogueView::SetColourFromCode(uint8_t code) {
  Rgb colour;
  if (ColourOfCode(code, &colour)) colour_ = colour;
}

void DialogueView::Add(std::string_view text) {
  // The LineList splits text into its pieces between line breaks, and each piece becomes one view
  // line with the current colour.
  LineList pieces;
  pieces.Append(text);
  for (int i = 0; i < pieces.Count(); ++i) {
    lines_.emplace_back(pieces.Entry(i));
    colours_.push_back(colour_);
    // The observer gets a reference into the deque. Growing a deque at its ends leaves references
    // to its elements valid, so the line stays readable until it is removed.
    if (observer_ != nullptr) observer_->LineAdded(lines_.back(), colour_);
  }
  while (Count() > kMaxLines) Remove(0);
}

void DialogueView::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  lines_.erase(lines_.begin() + index);
  colours_.erase(colours_.begin() + index);
  if (observer_ != nullptr) observer_->LineRemoved(index);
}

void DialogueView::Clear() {
  lines_.clear();
  colours_.clear();
  if (observer_ != nullptr) observer_->Cleared();
}

}  // namespace sobesednik
