// MainWindowModel: the rules of the main window, without a toolkit.
//
// A view calls one function for each thing the user does (types, says,
// undoes, chooses a menu item) and for each tick of the window's timers; the
// model runs the conversation engine and keeps in MainWindowState what the
// window must show. After every change it calls the view's change function
// once; the view then reads state(), takes the one-off requests
// (TakeRequests: boxes to open, the input to empty, the focus, the window to
// close or place) and arms a timer of its own for every timer the model says
// is due (NextDue). No rule lives in a view, so every view of the window
// behaves the same.
//
// No call fails: a failure of the engine becomes a box to open, and the
// window goes on.
//
// The input-state refresh runs whenever something it reads can have changed:
// the input text, the dialogue view's lines, the mode, the focus or the
// window's activation. So the buttons, the two hidden shortcuts and the focus
// follow every change at once, and an idle window does no work. The focus
// goes back to the input field, unless the user has moved it to a button of
// the input row that is enabled (by Tab) or to the dialogue view (to select
// and copy its text).
//
// The window's keys are the model's too (KeyPressed, by the table of
// window/main_window_keys.h), and so are its menu's items (Choose, by the
// tree of window/main_menu.h).
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversation.h"
#include "engine/dialogue_view.h"
#include "engine/timer_schedule.h"
#include "platform/status.h"
#include "platform/steady_clock.h"
#include "window/box.h"
#include "window/colour_choices.h"
#include "window/error_streaks.h"
#include "window/layouts.h"
#include "window/main_menu.h"
#include "window/main_window_keys.h"

namespace sobesednik {

// The main window's timers, by their jobs.
enum class MainTimer {
  kRefresh,         // the input-state refresh, 1 ms after a change of focus
  kIdleCount,       // every second: the idle count and its remarks
  kStartupLoad,     // the start-up load, tried again until it succeeds
  kFarewellShrink,  // the farewell's steps, every millisecond
  kViewBackground,  // the dialogue view's background, 1 ms after its choice
  kExchangeTick,    // the Cpu\Cpu exchange: first after 3 s, then the interval
};
inline constexpr int kMainTimers = 6;

// A failure to show in a message box: its message and, apart, its reason
// (empty when it has none); UTF-8.
struct ErrorBox {
  std::string message;
  std::string detail;
};

// What the main window shows. Texts are UTF-8.
struct MainWindowState {
  // The input field takes no typing while the start-up load runs.
  bool input_read_only = false;
  // "Сказать" and its hidden shortcut, Insert.
  bool say_enabled = true;
  bool say_shortcut_enabled = true;
  // "<" and its hidden shortcut, Ctrl+Z.
  bool undo_enabled = true;
  bool undo_shortcut_enabled = true;
  // The status bar's three panels: the load, the learned-phrase figure, the
  // mode (and the exchange's failure while the exchange fails).
  std::array<std::string, 3> panels;
  // Check marks: "Цвет фона 1", the two "Цвет шрифта" menus (none marked at
  // start) and "Режим".
  ViewBackground view_background_checked = ViewBackground::kWindow;
  std::optional<TextColour> user_colour_checked;
  std::optional<TextColour> cpu_colour_checked;
  DialogueMode mode_checked = DialogueMode::kCpuUser;
  // The dialogue view's background and the window's own colour.
  Rgb view_background = kSilver;
  ShownColour window_colour{ShownColour::Source::kFixed, kSilver};
  // False: the window keeps its size; true while the farewell shrinks it.
  bool resizable = false;
  // The start-up load has succeeded.
  bool loaded = false;
};

// What the view is to do once, taken by TakeRequests.
struct MainWindowRequests {
  std::vector<ErrorBox> boxes;       // to open, in order; each one's close is told ErrorBoxClosed
  bool clear_input = false;          // empty the input field
  std::optional<MainControl> focus;  // give this control the keyboard focus
  bool show_window = false;          // show the window (the editor has given it back)
  bool close_window = false;         // the exit step has succeeded: the program ends
  std::optional<Box> place_window;   // where the window is to stand, and its size
};

class MainWindowModel : private DialogueViewObserver {
 public:
  // The farewell's number of steps.
  static constexpr int kFarewellSteps = 80;
  // A start-up load that failed is tried again at this pace.
  static constexpr std::chrono::milliseconds kStartupRetryPeriod{100};

  // The model over `conversation`; its timers read `timers`. Runs the
  // window's creation (Conversation::Open), whose failure is the first box,
  // and starts the idle count, the start-up load and a refresh. Both must
  // outlive the model.
  MainWindowModel(Conversation& conversation, SteadyClock& timers);
  ~MainWindowModel() override;
  MainWindowModel(const MainWindowModel&) = delete;
  MainWindowModel& operator=(const MainWindowModel&) = delete;

  // `changed` is called once after every change of the state, the requests
  // or the timers (not from within another call to it). Null: none.
  void SetChangeFunction(std::function<void()> changed) { changed_ = std::move(changed); }
  // The view of the dialogue view's lines: told of every line added or removed
  // before the refresh they bring runs. Null: none.
  void SetLinesViewer(DialogueViewObserver* viewer) { lines_viewer_ = viewer; }
  // Called when "Редактор" is chosen, after the refresh has been switched off.
  void SetEditorOpener(std::function<void()> open) { open_editor_ = std::move(open); }

  const MainWindowState& state() const { return state_; }
  const DialogueView& dialogue_view() const { return conversation_.dialogue_view(); }
  // The requests gathered since the last call; they are then forgotten.
  MainWindowRequests TakeRequests();

  // When `timer` is next due on the steady clock; nothing while it is stopped.
  std::optional<std::chrono::milliseconds> NextDue(MainTimer timer) const;
  // How long until `timer` is due on the steady clock: 0 when it is due
  // already or stopped.
  std::chrono::milliseconds TimeUntilDue(MainTimer timer);
  // The period `timer` runs at.
  std::chrono::milliseconds Period(MainTimer timer) const;

  // --- the user's actions

  // The input field's text changed to `text` (UTF-8), which the view holds
  // to the typed-phrase rule; a turn takes it under the rule whatever the
  // view let in.
  void InputChanged(std::string text);
  // "Сказать", or Insert: a reply turn on the input field's text.
  void Say();
  // "<", or Ctrl+Z: the last line of the dialogue view is taken back.
  void UndoLastLine();
  // "Новый диалог": the view and the transcript are emptied, and the field.
  void NewDialogue();
  // "Цвет фона 1": the mark at once, the background at the next tick of
  // MainTimer::kViewBackground.
  void ChooseViewBackground(ViewBackground background);
  // "Цвет фона 2": the window takes `colour` at once.
  void ChooseWindowColour(ShownColour colour);
  // "Цвет шрифта": the colour of the lines added from now on.
  void ChooseUserColour(TextColour colour);
  void ChooseCpuColour(TextColour colour);
  // "Режим": a service line, the mark and the exchange timer follow.
  void ChooseMode(DialogueMode mode);
  // "Редактор": the refresh stops and the exchange editor opens.
  void OpenEditor();
  // "Выход": the log block is appended and the window closes; on failure a
  // box, and the window stays.
  void Exit();
  // The focus moved, the window's activation changed or it was shown:
  // `focused` is the control of the window that has the keyboard focus now,
  // none when the focus is elsewhere. A refresh is due within a millisecond.
  void FocusChanged(std::optional<MainControl> focused);
  // What a view does with a key pressed on one of its controls.
  enum class KeyTaken {
    kNo,       // the control's own: the view lets the control have it
    kYes,      // the model's: the view drops it
    kByInput,  // the view gives the input field the key (the model has asked
               // for the focus to move there)
  };
  // `press` on `focused`, by the window's key table.
  KeyTaken KeyPressed(const KeyPress& press, MainControl focused);
  // A menu item chosen (with the mouse, the keyboard in the menu or its
  // shortcut): what `entry` does.
  void Choose(const MenuEntry& entry);
  // A message box opened for a request has closed.
  void ErrorBoxClosed();

  // --- the links to the exchange editor

  // The interval the exchange timer takes at its ticks, in ms.
  void SetExchangeInterval(int milliseconds) { exchange_interval_ = milliseconds; }
  // Switches the refresh off (while the exchange editor is in use) and on
  // again; switching it on refreshes at once.
  void SetRefreshOn(bool on);
  bool refresh_on() const { return refresh_on_; }
  // The editor has given the window back: it is shown again.
  void ShowWindow();

  // --- the timers' ticks

  void RefreshTick();
  // One second of the idle count: after 60 to 90 silent ones, a remark.
  void IdleCountTick();
  void StartupLoadTick();
  // One farewell step on the window standing at `now`: 2 pixels up, 3 to the
  // left, 10 narrower and 8 shorter. The last step appends the log block and
  // closes the window; when that fails, one box, and the window stands where
  // the farewell found it.
  void FarewellShrinkTick(const Box& now);
  void ViewBackgroundTick();
  // Reads the exchange file and answers it.
  void ExchangeTick();

  // The number of farewell steps taken so far.
  int shrink_steps() const { return shrink_steps_; }
  // Whether `entry` is enabled, and checked, as the state has it.
  bool ItemEnabled(const MenuEntry& entry) const;
  bool ItemChecked(const MenuEntry& entry) const;
  // Whether `control` is enabled, as the state has it.
  bool ControlEnabled(MainControl control) const;

  // Whether a box is open, or about to open.
  bool box_open() const { return streaks_.box_open(); }

 private:
  // Marks a change: the change function runs when the outermost one ends.
  class Change;

  void LineAdded(const std::string& text, Rgb colour) override;
  void LineRemoved(int index) override;
  void Cleared() override;

  std::chrono::milliseconds Now() { return timers_.SteadyNow(); }
  TimerSchedule& Schedule(MainTimer timer) { return schedules_[static_cast<size_t>(timer)]; }

  void Refresh();
  void RefreshSoon();
  void RefreshNow();
  void Report(const Status& status);
  void ReportTick(TickSource source, const Status& status);
  void ShowModeAndExchangeError();
  void ClearInput();
  // Where the refresh puts the keyboard focus.
  MainControl FocusAfterRefresh() const;
  // The control of the Tab order `step` (1 or -1) from `from` that can
  // take the focus.
  MainControl NextTabStop(MainControl from, int step) const;
  Status ReplyTurn();
  Status ExitStep();

  Conversation& conversation_;
  SteadyClock& timers_;
  std::function<void()> changed_;
  std::function<void()> open_editor_;
  DialogueViewObserver* lines_viewer_ = nullptr;
  int change_depth_ = 0;

  MainWindowState state_;
  MainWindowRequests requests_;
  std::array<TimerSchedule, kMainTimers> schedules_;
  ErrorStreaks streaks_;
  std::string input_;  // the input field's text, UTF-8
  bool refresh_on_ = true;
  std::optional<MainControl> focused_;    // the window's control that has the focus
  std::optional<MainControl> tabbed_to_;  // the control Tab last moved the focus to
  int exchange_interval_;
  std::string exchange_error_;  // the exchange's last failure, until a tick succeeds
  int shrink_steps_ = 0;
  std::optional<Box> farewell_from_;  // where the farewell found the window
};

}  // namespace sobesednik
