// The colour menus' items, their captions and colours.
#include "window/colour_choices.h"

namespace sobesednik {
namespace {

// Builds a ShownColour of Source::kFixed from three channel values. Every item of the window list
// except "window" and "lightYellow" is made this way.
constexpr ShownColour Fixed(uint8_t r, uint8_t g, uint8_t b) {
  return ShownColour{ShownColour::Source::kFixed, Rgb{r, g, b}};
}

}  // namespace

// Black and white have their own values. kWindow breaks out of the switch and reaches kSilver, the
// colour the window itself starts with. A value outside the three enumerators also ends at
// kSilver.
Rgb ColourOf(ViewBackground background) {
  switch (background) {
    case ViewBackground::kBlack:
      return Rgb{0, 0, 0};
    case ViewBackground::kWhite:
      return Rgb{255, 255, 255};
    case ViewBackground::kWindow:
      break;
  }
  return kSilver;
}

// The function-local static is built once, on the first call, and returned by reference, so
// callers may keep the reference for the program's life.
const std::array<ColourItem<ViewBackground>, 3>& ViewBackgroundItems() {
  static const std::array<ColourItem<ViewBackground>, 3> items{{
      {"window", "Window", ViewBackground::kWindow},
      {"black", "Чёрный", ViewBackground::kBlack},
      {"white", "Белый", ViewBackground::kWhite},
  }};
  return items;
}

// "window" is kSilver as a fixed colour, not a source of its own. "lightYellow" is the only item
// taken from the platform's tooltip background, with its rgb left as {}. operator== compares rgb
// as well, so a ShownColour matches that item only when its rgb is {} too.
const std::array<ColourItem<ShownColour>, 20>& WindowColourItems() {
  static const std::array<ColourItem<ShownColour>, 20> items{{
      {"window", "Window", ShownColour{ShownColour::Source::kFixed, kSilver}},
      {"teal", "Teal", Fixed(0, 128, 128)},
      {"aqua", "Aqua", Fixed(0, 255, 255)},
      {"black", "Чёрный", Fixed(0, 0, 0)},
      {"grey", "Серый", Fixed(128, 128, 128)},
      {"almostWhite", "Чуть ли не белый", Fixed(255, 251, 240)},
      {"white", "Белый", Fixed(255, 255, 255)},
      {"darkYellow", "Тёмно-жёлтый", Fixed(128, 128, 0)},
      {"yellow", "Жёлтый", Fixed(255, 255, 0)},
      {"lightYellow", "Светло-жёлтый", ShownColour{ShownColour::Source::kToolTipBackground, {}}},
      {"darkRed", "Тёмно-красный", Fixed(128, 0, 0)},
      {"red", "Красный", Fixed(255, 0, 0)},
      {"darkBlue", "Тёмно-синий", Fixed(0, 0, 128)},
      {"blue", "Синий", Fixed(0, 0, 255)},
      {"lightBlue", "Светло-синий", Fixed(166, 202, 240)},
      {"purple", "Фиолетовый", Fixed(128, 0, 128)},
      {"pink", "Розовый", Fixed(255, 0, 255)},
      {"darkGreen", "Тёмно зелёный", Fixed(0, 128, 0)},
      {"green", "Зелёный", Fixed(0, 255, 0)},
      {"lightGreen", "Светло-зелёный", Fixed(192, 220, 192)},
  }};
  return items;
}

// The order follows the enumerators' values, so an item's position plus one is its colour code:
// "black" at index 1 is kBlack, 2.
const std::array<ColourItem<TextColour>, 6>& TextColourItems() {
  static const std::array<ColourItem<TextColour>, 6> items{{
      {"window", "Window", TextColour::kWindow},
      {"black", "Чёрный", TextColour::kBlack},
      {"white", "Белый", TextColour::kWhite},
      {"yellow", "Жёлтый", TextColour::kYellow},
      {"red", "Красный", TextColour::kRed},
      {"blue", "Синий", TextColour::kBlue},
  }};
  return items;
}

}  // namespace sobesednik
