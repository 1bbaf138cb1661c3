// The numbers of the main window's menu items, hidden shortcuts and
// controls, and of the exchange editor's controls, as WM_COMMAND carries
// them. The colour menus' items are numbered from their menu's first number
// in the order of window/colour_choices.h.
#pragma once

#include "window/main_menu.h"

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
  // The dialogue view's context menu.
  kCopyItem = 600,
  kSelectAllItem,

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

// The number of the menu tree's `entry` (window/main_menu.h); 0 for a menu or
// a separator line that carries nothing.
inline int ItemIdOf(const MenuEntry& entry) {
  const int choice = static_cast<int>(entry.choice);
  switch (entry.command) {
    case MenuCommand::kNone:
      return 0;
    case MenuCommand::kNewDialogue:
      return kNewDialogueItem;
    case MenuCommand::kSay:
      return kSayShortcutItem;
    case MenuCommand::kExit:
      return kExitItem;
    case MenuCommand::kUndo:
      return kUndoShortcutItem;
    case MenuCommand::kViewBackground:
      return kViewBackgroundItems + choice;
    case MenuCommand::kWindowColour:
      return kWindowColourItems + choice;
    case MenuCommand::kUserColour:
      return kUserColourItems + choice;
    case MenuCommand::kCpuColour:
      return kCpuColourItems + choice;
    case MenuCommand::kCpuUser:
      return kCpuUserItem;
    case MenuCommand::kCpuCpu:
      return kCpuCpuItem;
    case MenuCommand::kEditor:
      return kEditorItem;
  }
  return 0;
}

// The resources compiled into the window program.
inline constexpr int kProgramIcon = 1;

}  // namespace sobesednik::win32
