// Box: a rectangle on screen by its top left corner and its size, in
// pixels: a control's place in the frame that holds it, or a window's on
// the desktop.
#pragma once

namespace sobesednik {

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  // `this` moved by `dx` and `dy`.
  constexpr Box MovedBy(int dx, int dy) const { return Box{x + dx, y + dy, width, height}; }
  friend bool operator==(const Box&, const Box&) = default;
};

// A size in pixels.
struct Extent {
  int width = 0, height = 0;
  friend bool operator==(const Extent&, const Extent&) = default;
};

}  // namespace sobesednik
