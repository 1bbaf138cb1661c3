// DialogView: lines, their colours, and telling the observer.
#include "engine/dialog_view.h"

namespace sobesednik {

// Codes 1 to 6 each set *colour and return true; any other code returns false and leaves *colour
// as it was.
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

Rgb DialogView::LineColour(int index) const {
  // An index outside 0..Count()-1 yields a default-constructed Rgb rather than reading past
  // colours_.
  if (index < 0 || index >= Count()) return {};
  return colours_[static_cast<size_t>(index)];
}

void DialogView::SetColourFromCode(uint8_t code) {
  Rgb colour;
  if (ColourOfCode(code, &colour)) colour_ = colour;
}

void DialogView::Add(std::string_view text) {
  const int first = lines_.Count();
  lines_.Append(text);
  // LineList::Append can add several entries for one text, so colours_ grows to the new line
  // count: 3 lines plus 2 appended gives 5, and only entries 3 and 4 get colour_.
  colours_.resize(static_cast<size_t>(lines_.Count()), colour_);
  if (observer_ != nullptr) {
    // The observer hears once per new line, in order, after both lists have grown.
    for (int i = first; i < lines_.Count(); ++i) observer_->LineAdded(lines_.Entry(i), colour_);
  }
}

void DialogView::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  lines_.Remove(index);
  // Erasing the same index from colours_ keeps it parallel to lines_.
  colours_.erase(colours_.begin() + index);
  // The index passed is the removed line's former position.
  if (observer_ != nullptr) observer_->LineRemoved(index);
}

void DialogView::Clear() {
  lines_.Clear();
  colours_.clear();
  if (observer_ != nullptr) observer_->Cleared();
}

}  // namespace sobesednik
