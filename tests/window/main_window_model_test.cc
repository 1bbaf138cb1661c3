// MainWindowModel on the fake clock, without a toolkit: the start-up load,
// the refresh rules, the timers' schedules, the colour timing, the error
// streaks, the exchange's status and the farewell's steps.
#include "window/main_window_model.h"

#include <gtest/gtest.h>

#include "tests/window/window_models_fixture.h"

namespace sobesednik {
namespace {

using MainWindowModelTest = WindowModelsFixture;

TEST_F(MainWindowModelTest, StartupLoadRunsAtOnceThenTheFieldTakesPhrases) {
  PutKnowledgeFile(fs, "Words.Dat", {"Ассоциации", "ЯБЛОКО^Фрукт.;", "ГРУША^Тоже.;"});
  Create();
  // Before the first tick nothing is disabled yet; the load and a refresh
  // are due within a millisecond, the idle count within a second.
  EXPECT_EQ(model->NextDue(MainTimer::kStartupLoad), milliseconds(1));
  EXPECT_EQ(model->NextDue(MainTimer::kRefresh), milliseconds(1));
  EXPECT_EQ(model->NextDue(MainTimer::kIdleCount), milliseconds(1000));
  EXPECT_FALSE(model->NextDue(MainTimer::kExchangeTick).has_value());
  EXPECT_EQ(model->state().panels[2], "Режим Cpu\\User");

  RunFor(milliseconds(1));
  const MainWindowState& state = model->state();
  EXPECT_TRUE(state.loaded);
  EXPECT_EQ(state.panels[0], "Загрузка окончена");
  EXPECT_EQ(state.panels[1], "Загружено фраз выученных программой: 2");
  EXPECT_FALSE(state.input_read_only);
  EXPECT_FALSE(state.say_enabled);  // the field is empty
  EXPECT_FALSE(model->NextDue(MainTimer::kStartupLoad).has_value());
  EXPECT_EQ(conversation.memory().user_colour_code, 2);
  EXPECT_TRUE(messages.empty());
  EXPECT_GT(focus_requests, 0);
}

TEST_F(MainWindowModelTest, FailedLoadIsTriedAgainEvery100MsWithOneBox) {
  fs.unreadable.insert(FakeKnowledgePath("Words.Dat"));
  Create();
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot open file Base\\Words.dat"});
  EXPECT_EQ(conversation.memory().user_colour_code, 0);

  RunFor(milliseconds(1));
  EXPECT_EQ(model->state().panels[0], "Идёт загрузка подождите...");
  EXPECT_TRUE(model->state().input_read_only);
  EXPECT_FALSE(model->state().say_enabled);
  EXPECT_EQ(model->NextDue(MainTimer::kStartupLoad), milliseconds(101));
  RunUntil(milliseconds(1000));
  EXPECT_EQ(ticks[static_cast<size_t>(MainTimer::kStartupLoad)], 10);
  EXPECT_EQ(messages, (std::vector<std::string>{"Cannot open file Base\\Words.dat",
                                                "Cannot open file Base\\Words.Dat"}));

  fs.unreadable.clear();
  RunFor(milliseconds(100));
  EXPECT_TRUE(model->state().loaded);
  EXPECT_FALSE(model->state().input_read_only);
  EXPECT_EQ(messages.size(), 2u);
}

TEST_F(MainWindowModelTest, RefreshFollowsTheInputAndTheViewAtOnce) {
  struct Case {
    const char* text;
    int lines;
    bool say_enabled;
    bool undo_enabled;
  };
  const Case cases[] = {
      {"", 0, false, false}, {"   ", 0, true, false}, {"привет", 0, true, false},
      {"", 1, false, true},  {"x", 3, true, true},
  };
  CreateLoaded();
  for (const Case& c : cases) {
    model->InputChanged(c.text);
    for (int i = 0; i < c.lines; ++i) conversation.dialogue_view().Add("line");
    const MainWindowState& state = model->state();
    EXPECT_EQ(state.say_enabled, c.say_enabled) << c.text << c.lines;
    EXPECT_EQ(state.say_shortcut_enabled, c.say_enabled) << c.text << c.lines;
    EXPECT_EQ(state.undo_enabled, c.undo_enabled) << c.text << c.lines;
    EXPECT_EQ(state.undo_shortcut_enabled, c.undo_enabled) << c.text << c.lines;
    model->InputChanged("");
    model->NewDialogue();
    EXPECT_FALSE(model->state().say_shortcut_enabled);
    EXPECT_FALSE(model->state().undo_shortcut_enabled);
  }
}

TEST_F(MainWindowModelTest, FocusChangesRefreshWithinAMillisecondUnlessSwitchedOff) {
  CreateLoaded();
  clock.Advance(milliseconds(500));
  const milliseconds due = clock.steady + milliseconds(1);
  const int focus_before = focus_requests;
  model->FocusChanged(MainControl::kInput);
  EXPECT_EQ(model->NextDue(MainTimer::kRefresh), due);
  clock.Advance(milliseconds(0));
  model->FocusChanged(MainControl::kInput);  // already due: the moment stays
  EXPECT_EQ(model->NextDue(MainTimer::kRefresh), due);
  RunFor(milliseconds(1));
  EXPECT_EQ(focus_requests, focus_before + 1);
  EXPECT_FALSE(model->NextDue(MainTimer::kRefresh).has_value());

  // Switched off, nothing is refreshed: the states stay as they are.
  model->SetRefreshOn(false);
  model->InputChanged("x");
  model->FocusChanged(MainControl::kInput);
  EXPECT_FALSE(model->NextDue(MainTimer::kRefresh).has_value());
  EXPECT_FALSE(model->state().say_enabled);
  EXPECT_EQ(focus_requests, focus_before + 1);
  model->SetRefreshOn(true);
  EXPECT_TRUE(model->state().say_enabled);
  EXPECT_EQ(focus_requests, focus_before + 2);
}

TEST_F(MainWindowModelTest, SayAnswersTheFieldAndEmptiesIt) {
  CreateLoaded();
  Say("привет");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Привет.", "Ясно."}));
  EXPECT_EQ(conversation.dialogue_view().LineColour(0), (Rgb{0, 0, 0}));
  EXPECT_EQ(conversation.dialogue_view().LineColour(1), (Rgb{255, 255, 255}));
  EXPECT_FALSE(model->state().say_enabled);  // the field was emptied
  EXPECT_TRUE(model->state().undo_enabled);
  model->UndoLastLine();
  model->UndoLastLine();
  EXPECT_TRUE(Lines().empty());
  EXPECT_FALSE(model->state().undo_enabled);
  EXPECT_EQ(Transcript().size(), 2u);  // the transcript keeps both
}

TEST_F(MainWindowModelTest, ExchangeTickIsDueThreeSecondsAfterTheModeThenAtTheInterval) {
  CreateLoaded();
  clock.Advance(milliseconds(1000));
  model->ChooseMode(DialogueMode::kCpuCpu);
  EXPECT_EQ(model->state().mode_checked, DialogueMode::kCpuCpu);
  EXPECT_EQ(model->state().panels[2], "Режим Cpu\\Cpu");
  EXPECT_EQ(Lines(), std::vector<std::string>{"Сервис:   // Режим диалога Cpu\\Cpu."});
  EXPECT_EQ(conversation.dialogue_view().LineColour(0), kTeal);
  EXPECT_EQ(model->NextDue(MainTimer::kExchangeTick), milliseconds(4001));

  // Chosen again, the first tick still comes when it was due.
  clock.Advance(milliseconds(300));
  model->ChooseMode(DialogueMode::kCpuCpu);
  EXPECT_EQ(model->NextDue(MainTimer::kExchangeTick), milliseconds(4001));
  EXPECT_EQ(Lines().size(), 2u);

  // A tick that cannot read keeps the pace of the first tick.
  RunUntil(milliseconds(4001));
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot open file Txt.Dat"});
  EXPECT_EQ(details, std::vector<std::string>{"no such file"});
  EXPECT_EQ(model->NextDue(MainTimer::kExchangeTick), milliseconds(7001));

  // A tick that reads takes the editor's interval from its own moment, and
  // a late one is run once, the next due an interval after it.
  fs.files["Txt.Dat"] = Cp("как дела\r\n");
  model->InputChanged("не то");
  RunUntil(milliseconds(7001));
  EXPECT_EQ(model->Period(MainTimer::kExchangeTick), milliseconds(1000));
  EXPECT_EQ(model->NextDue(MainTimer::kExchangeTick), milliseconds(8001));
  EXPECT_EQ(Utf(fs.files["Txt.Dat"]), "Ясно.\r\n");
  EXPECT_FALSE(model->state().say_enabled);  // the field emptied, though not answered
  clock.Advance(milliseconds(3500));         // the tick comes 2.5 s late
  model->ExchangeTick();
  EXPECT_EQ(model->NextDue(MainTimer::kExchangeTick), milliseconds(11501));
  EXPECT_EQ(messages.size(), 1u);

  // Back to Cpu\User: the timer stops, keeping its interval for the next start.
  model->ChooseMode(DialogueMode::kCpuUser);
  EXPECT_FALSE(model->NextDue(MainTimer::kExchangeTick).has_value());
  EXPECT_EQ(model->state().panels[2], "Режим Cpu\\User");
  model->ChooseMode(DialogueMode::kCpuCpu);
  EXPECT_EQ(model->NextDue(MainTimer::kExchangeTick), clock.steady + milliseconds(1000));
}

TEST_F(MainWindowModelTest, ExchangeFailureStaysInTheStatusPanelUntilATickSucceeds) {
  CreateLoaded();
  model->ChooseMode(DialogueMode::kCpuCpu);
  for (int i = 0; i < 3; ++i) model->ExchangeTick();
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot open file Txt.Dat"});
  EXPECT_EQ(model->state().panels[2], "Режим Cpu\\Cpu — Cannot open file Txt.Dat");

  // The file turns up but cannot be written: the latest failure shows, in the
  // same streak.
  fs.files["Txt.Dat"] = Cp("привет\r\n");
  fs.unwritable.insert("Txt.Dat");
  model->ExchangeTick();
  EXPECT_EQ(model->state().panels[2], "Режим Cpu\\Cpu — Cannot create file Txt.Dat");
  EXPECT_EQ(messages.size(), 1u);

  fs.unwritable.clear();
  model->ExchangeTick();
  EXPECT_EQ(model->state().panels[2], "Режим Cpu\\Cpu");
  fs.files.erase("Txt.Dat");
  model->ExchangeTick();
  EXPECT_EQ(messages.size(), 2u);  // a new streak
  // Choosing a mode clears the failure from the panel.
  model->ChooseMode(DialogueMode::kCpuCpu);
  EXPECT_EQ(model->state().panels[2], "Режим Cpu\\Cpu");
}

TEST_F(MainWindowModelTest, WhileTheEditorIsOpenTheModeReachesTheTimerOnlyAfterwards) {
  CreateLoaded();
  model->ChooseMode(DialogueMode::kCpuCpu);
  model->OpenEditor();
  EXPECT_FALSE(model->refresh_on());
  EXPECT_EQ(editor_shown, 1);
  model->ChooseMode(DialogueMode::kCpuUser);
  EXPECT_TRUE(model->NextDue(MainTimer::kExchangeTick).has_value());
  editor->EndEditing();
  EXPECT_TRUE(model->refresh_on());
  EXPECT_EQ(shown_again, 1);
  EXPECT_FALSE(model->NextDue(MainTimer::kExchangeTick).has_value());
}

TEST_F(MainWindowModelTest, IdleCountTicksEverySecondAndALateTickRunsOnce) {
  CreateLoaded();
  RunUntil(milliseconds(60'000));
  EXPECT_EQ(ticks[static_cast<size_t>(MainTimer::kIdleCount)], 60);
  EXPECT_EQ(model->NextDue(MainTimer::kIdleCount), milliseconds(61'000));
  // The process stood still for ten seconds: one tick, then the pace again.
  clock.Advance(milliseconds(10'500));
  RunFor(milliseconds(0));
  EXPECT_EQ(ticks[static_cast<size_t>(MainTimer::kIdleCount)], 61);
  EXPECT_EQ(model->NextDue(MainTimer::kIdleCount), milliseconds(71'500));
  // Ninety silent seconds bring a remark at the latest.
  RunUntil(milliseconds(100'000));
  EXPECT_FALSE(Lines().empty());
}

TEST_F(MainWindowModelTest, ViewBackgroundIsAppliedOneMillisecondAfterTheChoice) {
  struct Case {
    ViewBackground choice;
    Rgb colour;
  };
  const Case cases[] = {{ViewBackground::kBlack, Rgb{0, 0, 0}},
                        {ViewBackground::kWhite, Rgb{255, 255, 255}},
                        {ViewBackground::kWindow, kSilver}};
  CreateLoaded();
  for (const Case& c : cases) {
    const Rgb before = model->state().view_background;
    model->ChooseViewBackground(c.choice);
    EXPECT_EQ(model->state().view_background_checked, c.choice);
    EXPECT_EQ(model->state().view_background, before);  // not within the choice
    // Chosen again before it applies: the tick moves on.
    clock.Advance(milliseconds(1));
    model->ChooseViewBackground(c.choice);
    EXPECT_EQ(model->NextDue(MainTimer::kViewBackground), clock.steady + milliseconds(1));
    RunFor(milliseconds(1));
    EXPECT_EQ(model->state().view_background, c.colour);
    EXPECT_FALSE(model->NextDue(MainTimer::kViewBackground).has_value());
  }
}

TEST_F(MainWindowModelTest, ColourChoicesMarkTheirItemAndColourTheNextLines) {
  CreateLoaded();
  EXPECT_FALSE(model->state().user_colour_checked.has_value());  // codes 2 and 3, none marked
  EXPECT_FALSE(model->state().cpu_colour_checked.has_value());
  Say("раз");
  model->ChooseUserColour(TextColour::kYellow);
  model->ChooseCpuColour(TextColour::kBlue);
  EXPECT_EQ(model->state().user_colour_checked, TextColour::kYellow);
  EXPECT_EQ(model->state().cpu_colour_checked, TextColour::kBlue);
  Say("два");
  const DialogueView& view = conversation.dialogue_view();
  EXPECT_EQ(view.LineColour(0), (Rgb{0, 0, 0}));  // shown lines keep theirs
  EXPECT_EQ(view.LineColour(2), (Rgb{255, 255, 0}));
  EXPECT_EQ(view.LineColour(3), (Rgb{0, 0, 255}));

  const ShownColour light_yellow = WindowColourItems()[9].choice;
  EXPECT_EQ(light_yellow.source, ShownColour::Source::kToolTipBackground);
  model->ChooseWindowColour(WindowColourItems()[1].choice);
  EXPECT_EQ(model->state().window_colour.rgb, (Rgb{0, 128, 128}));
  model->ChooseWindowColour(light_yellow);
  EXPECT_EQ(model->state().window_colour, light_yellow);
}

TEST_F(MainWindowModelTest, TickFailuresAreShownOncePerStreakAndNeverOverAnOpenBox) {
  fs.unreadable.insert(FakeKnowledgePath("Pause.Dat"));
  CreateLoaded();
  for (int i = 0; i < 200; ++i) model->IdleCountTick();
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot open file Base\\Pause.Dat"});

  fs.unreadable.clear();
  model->IdleCountTick();  // the due remark comes now, and ends the streak
  EXPECT_EQ(Lines(), std::vector<std::string>{"Ты здесь?"});

  // A box stays open: no tick's box opens over it, and the failures it hides
  // start no streak; the user's commands are shown all the same.
  keep_boxes_open = true;
  fs.unreadable.insert(FakeKnowledgePath("X.Dat"));
  Say("ты дурак");
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_TRUE(model->box_open());
  fs.unreadable.insert(FakeKnowledgePath("Pause.Dat"));
  for (int i = 0; i < 200; ++i) model->IdleCountTick();
  Say("ты дурак");
  EXPECT_EQ(messages.size(), 3u);           // a command's box, over the other
  EXPECT_TRUE(model->state().say_enabled);  // the phrase is kept
  CloseBoxes();
  EXPECT_FALSE(model->box_open());
  for (int i = 0; i < 100; ++i) model->IdleCountTick();
  EXPECT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages.back(), "Cannot open file Base\\Pause.Dat");
}

TEST_F(MainWindowModelTest, FarewellShrinksEightyStepsThenExits) {
  CreateLoaded();
  const Box from = window;
  Say("Пока");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Пока.", "Ясно."}));  // answered like any phrase
  EXPECT_TRUE(model->state().resizable);
  const milliseconds start = clock.steady;
  EXPECT_EQ(model->NextDue(MainTimer::kFarewellShrink), start + milliseconds(1));

  RunFor(milliseconds(1));  // each step: 3 pixels left, 2 up, 10 narrower, 8 shorter
  EXPECT_EQ(window, (Box{from.x - 3, from.y - 2, from.width - 10, from.height - 8}));
  RunFor(milliseconds(78));
  EXPECT_FALSE(closed);
  EXPECT_EQ(model->shrink_steps(), 79);
  RunFor(milliseconds(1));
  EXPECT_TRUE(closed);
  EXPECT_EQ(model->shrink_steps(), 80);
  EXPECT_FALSE(model->NextDue(MainTimer::kFarewellShrink).has_value());
  EXPECT_EQ(window.width, 0);  // never below nothing
  EXPECT_EQ(window.height, 0);
  LineList log;
  ASSERT_TRUE(folder.Load("Base\\Log.Dornel", &log).ok());
  EXPECT_EQ(Utf(log.CopyLines().back()), std::string(53, '='));
  EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowModelTest, FarewellWhoseExitFailsStopsAfterOneReportWhereItBegan) {
  CreateLoaded();
  const Box from = window;
  fs.unreadable.insert(FakeKnowledgePath("Log.Dornel"));
  Say("до свидания");
  RunFor(milliseconds(200));
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot open file Base\\Log.Dornel"});
  EXPECT_FALSE(closed);
  EXPECT_EQ(model->shrink_steps(), 80);
  EXPECT_FALSE(model->NextDue(MainTimer::kFarewellShrink).has_value());
  EXPECT_EQ(window, from);
  EXPECT_FALSE(model->state().resizable);
  Say("ещё тут");
  EXPECT_EQ(Transcript().size(), 4u);
}

TEST_F(MainWindowModelTest, ExitAppendsTheLogAndClosesOrReportsAndStays) {
  CreateLoaded();
  Say("привет");
  fs.unwritable.insert(FakeKnowledgePath("Log.Dornel"));
  model->Exit();
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot create file Base\\Log.Dornel"});
  EXPECT_FALSE(closed);
  fs.unwritable.clear();
  model->Exit();
  EXPECT_TRUE(closed);
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
}  // namespace sobesednik
