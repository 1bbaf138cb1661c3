// StatusBar: the main window's status bar (the common controls' status
// window) of three sunken panels, as wide at 96 DPI as the layout says
// (window/layouts.h), the third taking the rest, with no size grip. A panel too narrow for its text
// shows what fits, and the whole text as its tooltip.
#pragma once

#include <windows.h>

#include <string>

namespace sobesednik::win32 {

class StatusBar {
 public:
  static constexpr int kPanels = 3;

  // Creates the bar as child `id` of `parent`; the common controls must be
  // initialised. When it cannot be created handle() is null and every call
  // does nothing.
  StatusBar(HWND parent, int id);
  StatusBar(const StatusBar&) = delete;
  StatusBar& operator=(const StatusBar&) = delete;

  HWND handle() const { return bar_; }

  // Places the bar at `rect` of its parent and its panels in it, `scale`
  // being the window's pixels per 96-DPI pixel.
  void Place(const RECT& rect, double scale);

  // Panel `index` (0 to 2) shows `text` (UTF-8); out of range does nothing.
  void SetPanelText(int index, const std::string& text);
  // The text panel `index` shows, UTF-8; "" out of range.
  std::string PanelText(int index) const;

 private:
  HWND bar_ = nullptr;
};

}  // namespace sobesednik::win32
