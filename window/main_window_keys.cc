// The main window's key table.
#include "window/main_window_keys.h"

#include "window/main_menu.h"

namespace sobesednik {
namespace {

// The command of the menu item whose shortcut `press` is, or kNone.
MenuCommand ShortcutCommand(const std::vector<MenuEntry>& entries, const KeyPress& press) {
  // Searches the menu tree depth first, testing an entry's own shortcut before its sub-entries, so
  // the first match in menu order wins. Returns kNone when nothing matches.
  for (const MenuEntry& e : entries) {
    if (e.shortcut == press) return e.command;
    if (const MenuCommand c = ShortcutCommand(e.entries, press); c != MenuCommand::kNone) return c;
  }
  return MenuCommand::kNone;
}

}  // namespace

KeyAction ActionOfKey(const KeyPress& press, MainControl focused) {
  // Menu shortcuts are checked first, so Insert and Ctrl+Z act whichever control has the focus.
  switch (ShortcutCommand(MainMenu(), press)) {
    case MenuCommand::kSay:
      return KeyAction::kSay;
    case MenuCommand::kUndo:
      return KeyAction::kUndo;
    default:
      break;
  }
  // `plain` means neither Ctrl nor Alt is held; Shift is handled separately for each key. For
  // example, Shift+Enter gives kControls and Shift+Tab gives kFocusBack.
  const bool plain = !press.ctrl && !press.alt;
  switch (press.key) {
    case Key::kEnter:
      if (!plain || press.shift) return KeyAction::kControls;
      // On the undo button a plain Enter undoes the last line; on any other control it sends.
      return focused == MainControl::kUndoButton ? KeyAction::kUndo : KeyAction::kSay;
    case Key::kTab:
      if (!plain) return KeyAction::kControls;
      return press.shift ? KeyAction::kFocusBack : KeyAction::kFocusNext;
    case Key::kEscape:
      return plain && !press.shift ? KeyAction::kNothing : KeyAction::kControls;
    case Key::kCharacter:
      // A character typed on the dialogue view moves to the input field; on any other control, the
      // control types it itself.
      return plain && focused == MainControl::kDialogueView ? KeyAction::kTypeInInput
                                                            : KeyAction::kControls;
    default:
      return KeyAction::kControls;
  }
}

}  // namespace sobesednik
