// The menu tree, built once from its fixed menus and the colour lists.
#include "window/main_menu.h"

#include <cctype>

#include "window/colour_choices.h"

namespace sobesednik {
namespace {

using Kind = MenuEntry::Kind;

// The kind stays the default kItem, with no shortcut, a choice of 0 and no entries.
MenuEntry Item(std::string name, std::string caption, std::string mnemonic, MenuCommand command,
               bool checkable = false) {
  MenuEntry e;
  e.name = std::move(name);
  e.caption = std::move(caption);
  e.mnemonic = std::move(mnemonic);
  e.command = command;
  e.checkable = checkable;
  return e;
}

// The command stays kNone, as the header gives for a menu.
MenuEntry Menu(std::string name, std::string caption, std::string mnemonic,
               std::vector<MenuEntry> entries) {
  MenuEntry e;
  e.kind = Kind::kMenu;
  e.name = std::move(name);
  e.caption = std::move(caption);
  e.mnemonic = std::move(mnemonic);
  e.entries = std::move(entries);
  return e;
}

// A separator line; with `command`, one that carries `shortcut`.
MenuEntry Separator(std::string name, std::optional<KeyPress> shortcut = {},
                    MenuCommand command = MenuCommand::kNone) {
  // The caption and mnemonic stay empty, as the header requires for a separator line.
  MenuEntry e;
  e.kind = Kind::kSeparator;
  e.name = std::move(name);
  e.shortcut = shortcut;
  e.command = command;
  return e;
}

// The first character of a UTF-8 caption.
std::string FirstLetter(const std::string& caption) {
  // The length starts at the lead byte and grows over continuation bytes (10xxxxxx). A Cyrillic
  // letter takes two bytes in UTF-8, so the result is a two-byte string. An empty caption gives an
  // empty result, because substr(0, 1) of "" is "".
  std::size_t length = 1;
  while (length < caption.size() && (static_cast<unsigned char>(caption[length]) & 0xC0) == 0x80) {
    ++length;
  }
  return caption.substr(0, length);
}

// A colour menu named `prefix` + "Menu" of `items` for `command`: each item
// named `prefix` + its colour's name, chosen by its caption's first letter
// (letters that several items share choose them in turn), and a separator
// line after the first.
template <typename Items>
MenuEntry ColourMenu(const std::string& prefix, std::string caption, std::string mnemonic,
                     const Items& items, MenuCommand command, bool checkable) {
  std::vector<MenuEntry> entries;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::string name = items[i].name;
    // Upper-cases the first ASCII letter so the name joins the prefix in camel case, for example
    // "teal" becomes "windowColourTeal".
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    MenuEntry item =
        Item(prefix + name, items[i].caption, FirstLetter(items[i].caption), command, checkable);
    // The item's position in `items` becomes its choice. This is the index that the colour
    // commands look up in the matching *Items() list.
    item.choice = i;
    entries.push_back(std::move(item));
    // Only the first item is followed by a separator. A list of n colours therefore yields n + 1
    // entries.
    if (i == 0) entries.push_back(Separator(prefix + "Separator"));
  }
  return Menu(prefix + "Menu", std::move(caption), std::move(mnemonic), std::move(entries));
}

std::vector<MenuEntry> BuildMainMenu() {
  // These two shortcuts are carried by separator lines whose commands are kSay and kUndo, not by
  // visible items.
  const KeyPress insert{Key::kInsert};
  const KeyPress ctrl_z{Key::kZ, /*ctrl=*/true};
  return {
      Menu("systemMenu", "Система", "С",
           {
               Item("newDialogue", "Новый диалог", "Н", MenuCommand::kNewDialogue),
               Separator("sayShortcut", insert, MenuCommand::kSay),
               Item("exit", "Выход", "В", MenuCommand::kExit),
           }),
      Menu("settingsMenu", "Настройки", "Н",
           {
               ColourMenu("viewBackground", "Цвет фона 1", "1", ViewBackgroundItems(),
                          MenuCommand::kViewBackground, true),
               ColourMenu("windowColour", "Цвет фона 2", "2", WindowColourItems(),
                          MenuCommand::kWindowColour, false),
               Separator("undoShortcut", ctrl_z, MenuCommand::kUndo),
               Menu("textColourMenu", "Цвет шрифта", "ш",
                    {
                        ColourMenu("userColour", "User", "U", TextColourItems(),
                                   MenuCommand::kUserColour, true),
                        ColourMenu("cpuColour", "Cpu", "C", TextColourItems(),
                                   MenuCommand::kCpuColour, true),
                    }),
               Separator("modeSeparator"),
               Menu("modeMenu", "Режим", "Р",
                    {
                        Item("modeCpuUser", "Cpu\\User", "U", MenuCommand::kCpuUser, true),
                        Item("modeCpuCpu", "Cpu\\Cpu", "C", MenuCommand::kCpuCpu, true),
                    }),
               Item("editor", "Редактор", "д", MenuCommand::kEditor),
           }),
  };
}

// The search is depth-first: an entry is tested before its children, and earlier siblings before
// later ones. If names repeat, the first entry met in that order is returned.
const MenuEntry* Find(const std::vector<MenuEntry>& entries, const std::string& name) {
  for (const MenuEntry& e : entries) {
    if (e.name == name) return &e;
    if (const MenuEntry* found = Find(e.entries, name)) return found;
  }
  return nullptr;
}

}  // namespace

const std::vector<MenuEntry>& MainMenu() {
  // The tree is built on the first call only. It is a const static that never changes, so pointers
  // from FindMenuEntry stay valid until the program ends.
  static const std::vector<MenuEntry> menu = BuildMainMenu();
  return menu;
}

std::string MarkedCaption(const MenuEntry& entry) {
  std::string marked;
  // find returns the byte offset of the mnemonic's first occurrence and is case-sensitive. Both an
  // empty mnemonic and one the caption lacks give npos, and then no marker is added.
  const std::size_t at =
      entry.mnemonic.empty() ? std::string::npos : entry.caption.find(entry.mnemonic);
  for (std::size_t i = 0; i < entry.caption.size(); ++i) {
    // The marker goes before the first byte of the mnemonic. For "Cpu\User" with mnemonic "U",
    // find returns 4, skipping the lowercase "u" at 2, and the result is "Cpu\&User".
    if (i == at) marked += '&';
    // A literal "&" is doubled, so "A&B" becomes "A&&B", which the toolkit shows as a single
    // ampersand.
    if (entry.caption[i] == '&') marked += '&';
    marked += entry.caption[i];
  }
  return marked;
}

// Returns null when no entry anywhere in MainMenu() has this name.
const MenuEntry* FindMenuEntry(const std::string& name) { return Find(MainMenu(), name); }

}  // namespace sobesednik
