// The main window's menu tree, as both views build it: every menu, item and
// separator line in order, with its caption, its mnemonic (the letter that
// Alt, or the open menu, chooses it by), its keyboard shortcut and what it
// does. Captions are UTF-8 and stand as the menu shows them; the mnemonic is
// kept apart, and MarkedCaption gives the caption as the toolkits take it.
//
// Two separator lines carry keyboard shortcuts: Insert ("Сказать") in
// "Система" and Ctrl+Z ("<") in "Настройки". They are drawn as bare lines and
// cannot be chosen with the mouse; the key works while the item is enabled
// (MainWindowModel::ItemEnabled) and is taken from the field even when it is
// not.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "window/main_window_keys.h"

namespace sobesednik {

// What choosing an item does: one call to MainWindowModel::Choose.
enum class MenuCommand {
  kNone,  // a menu, or a separator line without a shortcut
  kNewDialogue,
  kSay,
  kExit,
  kUndo,
  kViewBackground,  // the choice is an index into ViewBackgroundItems()
  kWindowColour,    // ... into WindowColourItems()
  kUserColour,      // ... into TextColourItems()
  kCpuColour,       // ... into TextColourItems()
  kCpuUser,
  kCpuCpu,
  kEditor,
};

struct MenuEntry {
  enum class Kind { kItem, kSeparator, kMenu };
  Kind kind = Kind::kItem;
  std::string name;      // by what it is: "systemMenu", "newDialogue", "windowColourTeal"
  std::string caption;   // UTF-8, as shown; "" for a separator line
  std::string mnemonic;  // the caption's letter that chooses it, UTF-8; "" for none
  std::optional<KeyPress> shortcut;
  MenuCommand command = MenuCommand::kNone;
  std::size_t choice = 0;          // which colour, for the colour commands
  bool checkable = false;          // the item can carry a check mark
  std::vector<MenuEntry> entries;  // a menu's entries, in order
};

// The menu bar's menus, "Система" and "Настройки", with all they hold.
const std::vector<MenuEntry>& MainMenu();

// The caption with "&" before its mnemonic's first occurrence and every
// "&" of its own doubled, as Qt and Win32 menus both mark them.
std::string MarkedCaption(const MenuEntry& entry);

// The entry named `name` anywhere in the tree, or null.
const MenuEntry* FindMenuEntry(const std::string& name);

}  // namespace sobesednik
