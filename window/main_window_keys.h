// The main window's keys: what a key pressed on one of its controls does,
// whatever the toolkit. Insert and Ctrl+Z are the shortcuts of the menu's two
// hidden items ("Сказать" and "<"); Enter sends as Insert does (on "<" it is
// "<"); Tab and Shift+Tab move through the input row; Escape, which closes
// an open menu or box before the window sees it, does nothing here; a letter
// typed on the dialogue view goes to the input field. Every other key is the
// control's own: the field's editing, the view's selection and copying.
#pragma once

#include "window/layouts.h"

namespace sobesednik {

// The keys the window has rules for; kCharacter is any key that types a
// character, kOther any other.
enum class Key { kOther, kCharacter, kEnter, kInsert, kTab, kEscape, kZ };

struct KeyPress {
  Key key = Key::kOther;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

enum class KeyAction {
  kControls,     // not the window's: the control (or the toolkit) has it
  kNothing,      // taken, and nothing happens
  kSay,          // "Сказать", while its shortcut item is enabled
  kUndo,         // "<", while its shortcut item is enabled
  kFocusNext,    // the next control of the Tab order that can take the focus
  kFocusBack,    // the one before
  kTypeInInput,  // the input field takes the focus and the key
};

// What `press` does on `focused`, a control of the main window.
KeyAction ActionOfKey(const KeyPress& press, MainControl focused);

}  // namespace sobesednik
