// The windows' layouts, as both views build them: each window's title and
// size, and each control's name, place, caption, tooltip, accessible name
// and focus. The views add only what their toolkit needs (fonts, colours,
// pointers, the scaling to the screen's DPI); places are in pixels at 96
// DPI, each in the frame that holds it.
#pragma once

#include <array>
#include <cstddef>

#include "window/box.h"

namespace sobesednik {

// How a control takes the keyboard focus.
enum class FocusPolicy {
  kNone,    // never
  kClick,   // when clicked (the dialogue view: to select and copy its text)
  kTab,     // by Tab, in the window's Tab order; a click leaves it where it is
  kAlways,  // when clicked and by Tab; where the focus goes back to
};

struct ControlLayout {
  const char* name;             // by what it is: "dialogueView", "say"
  int frame;                    // the index in its window's table of its frame; -1: the window
  Box box;                      // its place in its frame
  const char* caption;          // UTF-8; "" for none
  const char* tooltip;          // UTF-8; "" for none
  const char* accessible_name;  // for screen readers, UTF-8; "" for none
  FocusPolicy focus;
};

// --- the main window

inline constexpr const char kMainWindowTitle[] = "Разработчик: Трумлин Дорнел. v1.45";
// The client area below the menu bar.
inline constexpr Extent kMainClientSize{587, 361};

// The main window's controls. The two frames are tab strips without tabs.
enum class MainControl {
  kViewFrame,
  kDialogueView,
  kInputFrame,
  kInput,
  kUndoButton,
  kSayButton,
  kStatusBar
};
inline constexpr std::size_t kMainControls = 7;

const ControlLayout& LayoutOf(MainControl control);
// The place of `control` in the client area.
Box BoxInWindow(MainControl control);

// The controls Tab moves through, in order; Shift+Tab goes back.
inline constexpr std::array<MainControl, 3> kMainTabOrder{
    MainControl::kInput, MainControl::kSayButton, MainControl::kUndoButton};

// The status bar's panels: the widths of the first two (the third takes the
// rest of the bar) and the name each gives screen readers.
inline constexpr int kStatusPanels = 3;
inline constexpr std::array<int, kStatusPanels - 1> kStatusPanelWidths{150, 280};
inline constexpr std::array<const char*, kStatusPanels> kStatusPanelNames{
    "Загрузка", "Выученные фразы", "Режим"};

// --- the exchange editor

// The editor's caption names the window to the window system; having no
// border, it is never drawn.
inline constexpr const char kEditorTitle[] = "Редактор";
inline constexpr Extent kEditorClientSize{305, 105};

// The editor's controls; the bevel frames the whole window.
enum class EditorControl {
  kBevel,
  kPathBox,
  kPathField,
  kIntervalBox,
  kIntervalField,
  kOkButton,
  kCancelButton,
};
inline constexpr std::size_t kEditorControls = 7;

const ControlLayout& LayoutOf(EditorControl control);
Box BoxInWindow(EditorControl control);

inline constexpr std::array<EditorControl, 4> kEditorTabOrder{
    EditorControl::kPathField, EditorControl::kIntervalField, EditorControl::kOkButton,
    EditorControl::kCancelButton};

}  // namespace sobesednik
