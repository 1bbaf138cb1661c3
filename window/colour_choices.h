// The colours the main window's menus offer: the dialogue view's background
// ("Цвет фона 1"), the window's own colour ("Цвет фона 2") and the colours of
// the user's and the program's lines ("Цвет шрифта"). Each list is in menu
// order; captions are UTF-8, as the views take them, and every list's first
// item ("Window") is followed by a separator line in its menu.
#pragma once

#include <array>
#include <cstdint>

#include "engine/dialogue_view.h"

namespace sobesednik {

// The window's own colour at start, and the dialogue view's "Window" background.
inline constexpr Rgb kSilver{192, 192, 192};

// A colour a window shows: a fixed one, or the platform's tooltip background
// ("Светло-жёлтый" of "Цвет фона 2").
struct ShownColour {
  enum class Source { kFixed, kToolTipBackground };
  Source source = Source::kFixed;
  Rgb rgb;
  friend bool operator==(const ShownColour&, const ShownColour&) = default;
};

// "Цвет фона 1": the dialogue view's background.
enum class ViewBackground { kWindow, kBlack, kWhite };
Rgb ColourOf(ViewBackground background);

// "Цвет шрифта": the colour of the user's or the program's lines; the value
// is the colour code the conversation takes (1 to 6).
enum class TextColour : uint8_t { kWindow = 1, kBlack, kWhite, kYellow, kRed, kBlue };

template <typename Choice>
struct ColourItem {
  const char* name;     // the item's name by its colour: "teal", "black"
  const char* caption;  // as the menu shows it, UTF-8
  Choice choice;
};

// The three items of "Цвет фона 1".
const std::array<ColourItem<ViewBackground>, 3>& ViewBackgroundItems();
// The twenty items of "Цвет фона 2".
const std::array<ColourItem<ShownColour>, 20>& WindowColourItems();
// The six items of "User" and of "Cpu" under "Цвет шрифта".
const std::array<ColourItem<TextColour>, 6>& TextColourItems();

}  // namespace sobesednik
