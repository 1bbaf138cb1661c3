// ExchangeEditorModel on the fake clock: the fields reach the exchange at
// once, the focus return's schedule and draws, and the two buttons.
#include "window/exchange_editor_model.h"

#include <gtest/gtest.h>

#include "tests/window/window_models_fixture.h"

namespace sobesednik {
namespace {

using ExchangeEditorModelTest = WindowModelsFixture;

TEST_F(ExchangeEditorModelTest, PathEditsAreTheExchangePathAtOnce) {
  CreateLoaded();
  EXPECT_EQ(editor->state().path, "Txt.Dat");
  EXPECT_EQ(conversation.exchange_path(), "Txt.Dat");
  editor->PathEdited("Обмен\\файл.dat");
  EXPECT_EQ(conversation.exchange_path(), Cp("Обмен\\файл.dat"));

  // Read from the typed path, named as typed.
  model->ChooseMode(DialogueMode::kCpuCpu);
  model->ExchangeTick();
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot open file Обмен\\файл.dat"});
  fs.folders.insert("Обмен");
  fs.files["Обмен/файл.dat"] = Cp("как дела\r\n");
  model->ExchangeTick();
  EXPECT_EQ(Utf(fs.files["Обмен/файл.dat"]), "Ясно.\r\n");
}

TEST_F(ExchangeEditorModelTest, IntervalTextIsReadClampedAndTakenAtTheNextGoodTick) {
  struct Case {
    const char* text;
    int interval;
  };
  const Case cases[] = {{"250", 250}, {"", 1}, {"-", 1}, {"0", 1}, {"2,5", 1}, {"999999", 60000}};
  CreateLoaded();
  model->ChooseMode(DialogueMode::kCpuCpu);
  for (const Case& c : cases) {
    fs.files["Txt.Dat"] = Cp("привет\r\n");
    editor->IntervalEdited(c.text);
    EXPECT_EQ(editor->state().interval, c.interval) << c.text;
    model->ExchangeTick();
    EXPECT_EQ(model->Period(MainTimer::kExchangeTick), milliseconds(c.interval)) << c.text;
    // A tick that cannot read keeps the interval it had.
    fs.files.erase("Txt.Dat");
    editor->IntervalEdited("4321");
    model->ExchangeTick();
    EXPECT_EQ(model->Period(MainTimer::kExchangeTick), milliseconds(c.interval)) << c.text;
  }
}

TEST_F(ExchangeEditorModelTest, FocusReturnsEveryTwoSecondsWhileEditing) {
  CreateLoaded();
  EXPECT_FALSE(editor->NextDue().has_value());
  clock.Advance(milliseconds(100));
  model->OpenEditor();
  EXPECT_EQ(editor_shown, 1);
  EXPECT_TRUE(editor->state().editing);
  EXPECT_EQ(editor->NextDue(), milliseconds(2101));
  RunUntil(milliseconds(6101));
  EXPECT_EQ(editor_focus.size(), 3u);
  EXPECT_EQ(editor->NextDue(), milliseconds(8101));

  // Opened again: shown already, the focus return starts again from now.
  clock.Advance(milliseconds(500));
  model->OpenEditor();
  EXPECT_EQ(editor_shown, 1);
  EXPECT_EQ(editor->NextDue(), milliseconds(8601));
  // A late tick runs once.
  clock.Advance(milliseconds(9000));
  RunFor(milliseconds(0));
  EXPECT_EQ(editor_focus.size(), 4u);
  EXPECT_EQ(editor->NextDue(), milliseconds(17601));

  editor->EndEditing();
  EXPECT_FALSE(editor->state().editing);
  EXPECT_FALSE(editor->NextDue().has_value());
  EXPECT_TRUE(model->refresh_on());
  EXPECT_EQ(shown_again, 1);
}

TEST_F(ExchangeEditorModelTest, FocusReturnPicksAFieldByTheDraw) {
  // The draw of 0 to 5 is the die roll less one.
  const EditorField expected[] = {EditorField::kPath, EditorField::kInterval,
                                  EditorField::kPath, EditorField::kInterval,
                                  EditorField::kPath, EditorField::kInterval};
  CreateLoaded();
  model->OpenEditor();
  for (int roll = 1; roll <= 6; ++roll) {
    clock.now = SeedForDieRoll(roll);
    editor->FocusReturnTick();
    ASSERT_FALSE(editor_focus.empty());
    EXPECT_EQ(editor_focus.back(), expected[roll - 1]) << roll;
  }
}

}  // namespace
}  // namespace sobesednik
