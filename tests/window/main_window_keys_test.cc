// The main window's keys and menu tree, without a toolkit: the key table
// (Enter, Insert, Ctrl+Z, Tab, Escape, typing on the dialogue view), what the
// model does with each key and where the refresh leaves the focus, and the
// menu tree's captions, mnemonics and shortcuts as the views read them.
#include "window/main_window_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/window/window_models_fixture.h"
#include "window/main_menu.h"

namespace sobesednik {
namespace {

using C = MainControl;
using A = KeyAction;

TEST(MainWindowKeysTest, KeyTable) {
  struct Case {
    KeyPress press;
    C focused;
    A action;
  };
  const KeyPress enter{Key::kEnter};
  const Case cases[] = {
      {enter, C::kInput, A::kSay},
      {enter, C::kDialogueView, A::kSay},
      {enter, C::kSayButton, A::kSay},
      {enter, C::kUndoButton, A::kUndo},  // Enter presses the focused button
      {{Key::kEnter, /*ctrl=*/true}, C::kInput, A::kControls},
      {{Key::kInsert}, C::kInput, A::kSay},
      {{Key::kInsert}, C::kUndoButton, A::kSay},
      {{Key::kInsert, false, /*shift=*/true}, C::kInput, A::kControls},  // the field's paste
      {{Key::kInsert, /*ctrl=*/true}, C::kInput, A::kControls},          // the field's copy
      {{Key::kZ, /*ctrl=*/true}, C::kInput, A::kUndo},
      {{Key::kZ, true, /*shift=*/true}, C::kInput, A::kControls},
      {{Key::kZ}, C::kInput, A::kControls},
      {{Key::kTab}, C::kInput, A::kFocusNext},
      {{Key::kTab, false, /*shift=*/true}, C::kSayButton, A::kFocusBack},
      {{Key::kTab, /*ctrl=*/true}, C::kInput, A::kControls},
      {{Key::kEscape}, C::kInput, A::kNothing},
      {{Key::kEscape}, C::kDialogueView, A::kNothing},
      {{Key::kCharacter}, C::kDialogueView, A::kTypeInInput},
      {{Key::kCharacter, false, /*shift=*/true}, C::kDialogueView, A::kTypeInInput},
      {{Key::kCharacter, /*ctrl=*/true}, C::kDialogueView, A::kControls},  // Ctrl+C, Ctrl+A
      {{Key::kCharacter}, C::kInput, A::kControls},
      {{Key::kOther}, C::kInput, A::kControls},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ActionOfKey(c.press, c.focused), c.action)
        << "key " << static_cast<int>(c.press.key) << " ctrl " << c.press.ctrl << " shift "
        << c.press.shift << " on " << LayoutOf(c.focused).name;
  }
}

class MainWindowKeysModelTest : public WindowModelsFixture {
 protected:
  MainWindowKeysModelTest() { report_focus = true; }
};
using Taken = MainWindowModel::KeyTaken;

TEST_F(MainWindowKeysModelTest, EnterSaysAsInsertDoesAndAnEmptyFieldTakesBothForNothing) {
  CreateLoaded();
  for (const Key key : {Key::kEnter, Key::kInsert}) {
    SCOPED_TRACE(static_cast<int>(key));
    model->NewDialogue();
    // Nothing typed: the key is taken from the field, and nothing happens.
    EXPECT_EQ(model->KeyPressed({key}, C::kInput), Taken::kYes);
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(messages.empty());
    model->InputChanged("привет");
    EXPECT_EQ(model->KeyPressed({key}, C::kInput), Taken::kYes);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Привет.", "Ясно."}));
    EXPECT_FALSE(model->state().say_enabled);  // the field was emptied
  }
  // Enter on "<" takes the last line back; Ctrl+Z does so anywhere.
  EXPECT_EQ(model->KeyPressed({Key::kEnter}, C::kUndoButton), Taken::kYes);
  EXPECT_EQ(model->KeyPressed({Key::kZ, true}, C::kInput), Taken::kYes);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Transcript().size(), 2u);
}

TEST_F(MainWindowKeysModelTest, TabMovesThroughTheEnabledControlsOfTheInputRow) {
  CreateLoaded();
  struct Case {
    const char* text;
    int lines;
    C from;
    bool back;
    C to;
  };
  const Case cases[] = {
      {"", 0, C::kInput, false, C::kInput},  // both buttons disabled
      {"x", 0, C::kInput, false, C::kSayButton},
      {"x", 0, C::kSayButton, false, C::kInput},  // "<" is disabled
      {"x", 1, C::kSayButton, false, C::kUndoButton},
      {"x", 1, C::kUndoButton, false, C::kInput},
      {"x", 1, C::kInput, true, C::kUndoButton},
      {"", 1, C::kInput, false, C::kUndoButton},
      {"x", 1, C::kDialogueView, false, C::kInput},
      {"x", 1, C::kDialogueView, true, C::kUndoButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.lines) + " from " +
                 LayoutOf(c.from).name);
    model->NewDialogue();
    for (int i = 0; i < c.lines; ++i) conversation.dialogue_view().Add("line");
    model->InputChanged(c.text);
    focus = c.from;
    model->FocusChanged(c.from);
    EXPECT_EQ(model->KeyPressed({Key::kTab, false, c.back}, c.from), Taken::kYes);
    EXPECT_EQ(focus, c.to);
  }
}

TEST_F(MainWindowKeysModelTest, RefreshLeavesTheFocusWhereTheUserPutItWhileItCanStay) {
  CreateLoaded();
  model->InputChanged("привет");
  // On "Сказать" (by Tab) the focus stays through refreshes; saying empties
  // the field, which disables the button: the focus goes back to the field.
  model->KeyPressed({Key::kTab}, C::kInput);
  EXPECT_EQ(focus, C::kSayButton);
  RunFor(milliseconds(5));
  EXPECT_EQ(focus, C::kSayButton);
  model->KeyPressed({Key::kEnter}, C::kSayButton);
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_EQ(focus, C::kInput);

  // A click on a button leaves the focus there only until the refresh.
  model->InputChanged("ещё");
  focus = C::kUndoButton;
  model->FocusChanged(C::kUndoButton);
  RunFor(milliseconds(1));
  EXPECT_EQ(focus, C::kInput);

  // The dialogue view keeps the focus it was given, for its selection and
  // copying; a letter typed there goes to the field.
  focus = C::kDialogueView;
  model->FocusChanged(C::kDialogueView);
  RunFor(milliseconds(5));
  const int requests = focus_requests;
  conversation.dialogue_view().Add("ещё строка");
  EXPECT_EQ(focus_requests, requests + 1);
  EXPECT_EQ(focus, C::kDialogueView);
  EXPECT_EQ(model->KeyPressed({Key::kCharacter}, C::kDialogueView), Taken::kByInput);
  EXPECT_EQ(focus, C::kInput);

  // Focus outside the window's controls (the editor, a box) comes back to
  // the field.
  focus.reset();
  model->FocusChanged(std::nullopt);
  RunFor(milliseconds(1));
  EXPECT_EQ(focus, C::kInput);
}

TEST(MainMenuTest, CaptionsMnemonicsAndShortcuts) {
  // Each menu's mnemonics are letters of their captions, one item each
  // where the menu is fixed; a colour list's items go by their first
  // letters, which several may share (Alt+letter then chooses them in turn).
  std::set<std::string> names;
  std::function<void(const MenuEntry&, bool)> check = [&](const MenuEntry& e, bool colour_list) {
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
    if (e.kind == MenuEntry::Kind::kSeparator) {
      EXPECT_EQ(e.caption, "");
      EXPECT_EQ(e.mnemonic, "");
      return;
    }
    EXPECT_NE(e.caption.find(e.mnemonic), std::string::npos) << e.name;
    EXPECT_FALSE(e.mnemonic.empty()) << e.name;
    std::set<std::string> letters;
    const bool lists_colours = e.name.find("Colour") != std::string::npos ||
                               e.name.find("Background") != std::string::npos;
    for (const MenuEntry& inner : e.entries) {
      if (inner.kind != MenuEntry::Kind::kSeparator && !lists_colours) {
        EXPECT_TRUE(letters.insert(inner.mnemonic).second) << inner.name;
      }
      check(inner, lists_colours);
    }
    (void)colour_list;
  };
  std::set<std::string> bar_letters;
  for (const MenuEntry& menu : MainMenu()) {
    EXPECT_TRUE(bar_letters.insert(menu.mnemonic).second);
    check(menu, false);
  }

  struct Case {
    const char* name;
    const char* marked;
  };
  const Case cases[] = {
      {"systemMenu", "&Система"},
      {"settingsMenu", "&Настройки"},
      {"newDialogue", "&Новый диалог"},
      {"viewBackgroundMenu", "Цвет фона &1"},
      {"textColourMenu", "Цвет &шрифта"},
      {"modeCpuUser", "Cpu\\&User"},
      {"editor", "Ре&дактор"},
      {"windowColourAlmostWhite", "&Чуть ли не белый"},
      {"sayShortcut", ""},
  };
  for (const Case& c : cases) {
    const MenuEntry* e = FindMenuEntry(c.name);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(MarkedCaption(*e), c.marked);
  }
  MenuEntry ampersand;
  ampersand.caption = "Чёрный & белый";
  ampersand.mnemonic = "б";
  EXPECT_EQ(MarkedCaption(ampersand), "Чёрный && &белый");

  EXPECT_EQ(FindMenuEntry("sayShortcut")->shortcut, (KeyPress{Key::kInsert}));
  EXPECT_EQ(FindMenuEntry("undoShortcut")->shortcut, (KeyPress{Key::kZ, true}));
  EXPECT_EQ(FindMenuEntry("windowColourMenu")->entries.size(), 21u);  // 20 and a separator
}

}  // namespace
}  // namespace sobesednik
