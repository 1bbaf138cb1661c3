// The numbers of the main window's menu items, hidden shortcuts and
// controls, and of the exchange editor's controls, as WM_COMMAND carries
// them. The colour menus' items are numbered from their menu's first number
// in the order of window/colour_choices.h.
#pragma once

namespace sobesednik::win32 {

enum CommandId : int {
  // The main window's menu items and hidden shortcuts.
  kNewDialogueItem = 100,
  kSayShortcutItem,  // a separator line carrying Insert
  kExitItem,
  kUndoShortcutItem,  // a separator line carrying Ctrl+Z
  kCpuUserItem,
  kCpuCpuItem,
  kEditorItem,
  kViewBackgroundItems = 200,  // 3 items
  kWindowColourItems = 300,    // 20 items
  kUserColourItems = 400,      // 6 items
  kCpuColourItems = 500,       // 6 items

  // The main window's controls.
  kDialogueViewControl = 1000,
  kInputControl,
  kUndoButtonControl,
  kSayButtonControl,
  kStatusBarControl,

  // The exchange editor's controls; neither button is IDOK nor IDCANCEL, so
  // Enter and Escape in the editor do not press them.
  kPathBoxControl = 2000,
  kPathFieldControl,
  kIntervalBoxControl,
  kIntervalFieldControl,
  kIntervalArrowsControl,
  kOkButtonControl,
  kCancelButtonControl,
};

// The resources compiled into the window program.
inline constexpr int kProgramIcon = 1;

}  // namespace sobesednik::win32
