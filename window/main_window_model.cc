// MainWindowModel: start-up, the refresh, the reply turn, undo, new
// dialogue, idle remarks, the colour menus, the dialogue modes with the
// exchange tick, the exit and the farewell shrink.
#include "window/main_window_model.h"

#include <algorithm>
#include <utility>

#include "engine/texts.h"
#include "engine/typed_phrase.h"
#include "exchange/interval.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kRefreshDelay{1};
constexpr milliseconds kIdleCountPeriod{1000};
constexpr milliseconds kStartupLoadPeriod{1};
constexpr milliseconds kFarewellStepPeriod{1};
constexpr milliseconds kViewBackgroundDelay{1};

constexpr const char* kLoading = "Идёт загрузка подождите...";
constexpr const char* kLoaded = "Загрузка окончена";

}  // namespace

class MainWindowModel::Change {
 public:
  explicit Change(MainWindowModel& model) : model_(model) { ++model_.change_depth_; }
  ~Change() {
    if (--model_.change_depth_ > 0) return;
    // The view may call the model again while it shows the change; those
    // calls mark changes of their own, each shown by one more call.
    if (model_.changed_) model_.changed_();
  }
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;

 private:
  MainWindowModel& model_;
};

MainWindowModel::MainWindowModel(Conversation& conversation, SteadyClock& timers)
    : conversation_(conversation),
      timers_(timers),
      schedules_{
          TimerSchedule(kRefreshDelay),        TimerSchedule(kIdleCountPeriod),
          TimerSchedule(kStartupLoadPeriod),   TimerSchedule(kFarewellStepPeriod),
          TimerSchedule(kViewBackgroundDelay), TimerSchedule(milliseconds(kFirstExchangeTick))},
      exchange_interval_(kInitialExchangeInterval) {
  conversation_.dialogue_view().SetObserver(this);
  ShowModeAndExchangeError();
  const milliseconds now = Now();
  Schedule(MainTimer::kIdleCount).Start(now);
  Schedule(MainTimer::kStartupLoad).Start(now);
  RefreshSoon();
  Report(conversation_.Open());
}

MainWindowModel::~MainWindowModel() { conversation_.dialogue_view().SetObserver(nullptr); }

MainWindowRequests MainWindowModel::TakeRequests() { return std::exchange(requests_, {}); }

std::optional<milliseconds> MainWindowModel::NextDue(MainTimer timer) const {
  return schedules_[static_cast<size_t>(timer)].due();
}

milliseconds MainWindowModel::TimeUntilDue(MainTimer timer) {
  const std::optional<milliseconds> due = NextDue(timer);
  return due ? std::max(milliseconds(0), *due - Now()) : milliseconds(0);
}

milliseconds MainWindowModel::Period(MainTimer timer) const {
  return schedules_[static_cast<size_t>(timer)].period();
}

void MainWindowModel::Report(const Status& status) {
  if (status.ok()) return;
  streaks_.CommandFailed();
  requests_.boxes.push_back({Cp1251ToUtf8(status.message()), Cp1251ToUtf8(status.reason())});
}

void MainWindowModel::ReportTick(TickSource source, const Status& status) {
  if (status.ok() || !streaks_.TickFailed(source)) return;
  requests_.boxes.push_back({Cp1251ToUtf8(status.message()), Cp1251ToUtf8(status.reason())});
}

void MainWindowModel::ErrorBoxClosed() {
  Change change(*this);
  streaks_.BoxClosed();
}

// --- start-up and the refresh

void MainWindowModel::StartupLoadTick() {
  Change change(*this);
  TimerSchedule& load = Schedule(MainTimer::kStartupLoad);
  load.Advance(Now());
  state_.panels[0] = kLoading;
  state_.input_read_only = true;
  state_.say_enabled = false;
  int figure = 0;
  if (Status s = conversation_.StartupLoad(&figure); !s.ok()) {
    load.SetPeriod(Now(), kStartupRetryPeriod);
    ReportTick(TickSource::kStartupLoad, s);
    return;
  }
  streaks_.EndStreak(TickSource::kStartupLoad);
  state_.panels[1] = Cp1251ToUtf8(texts::LearnedFigureLabel()) + std::to_string(figure);
  state_.input_read_only = false;
  state_.say_enabled = true;
  state_.panels[0] = kLoaded;
  load.Stop();
  state_.loaded = true;
  Refresh();
}

void MainWindowModel::SetRefreshOn(bool on) {
  Change change(*this);
  refresh_on_ = on;
  if (on) {
    Refresh();
  } else {
    Schedule(MainTimer::kRefresh).Stop();
  }
}

void MainWindowModel::Refresh() {
  if (refresh_on_) RefreshNow();
}

void MainWindowModel::RefreshSoon() {
  if (refresh_on_) Schedule(MainTimer::kRefresh).StartIfStopped(Now());
}

void MainWindowModel::FocusChanged(std::optional<MainControl> focused) {
  Change change(*this);
  focused_ = focused;
  // A button keeps the focus only when Tab gave it.
  if (focused_ != tabbed_to_) tabbed_to_.reset();
  RefreshSoon();
}

void MainWindowModel::RefreshTick() {
  Change change(*this);
  Schedule(MainTimer::kRefresh).Stop();
  RefreshNow();
}

void MainWindowModel::RefreshNow() {
  const bool has_text = !input_.empty();
  state_.say_enabled = has_text;
  state_.say_shortcut_enabled = has_text;
  const bool has_lines = conversation_.dialogue_view().Count() > 0;
  state_.undo_enabled = has_lines;
  state_.undo_shortcut_enabled = has_lines;
  TimerSchedule& exchange = Schedule(MainTimer::kExchangeTick);
  if (state_.mode_checked != DialogueMode::kCpuCpu) {
    exchange.Stop();
  } else {
    exchange.StartIfStopped(Now());
  }
  requests_.focus = FocusAfterRefresh();
}

bool MainWindowModel::ControlEnabled(MainControl control) const {
  switch (control) {
    case MainControl::kSayButton:
      return state_.say_enabled;
    case MainControl::kUndoButton:
      return state_.undo_enabled;
    case MainControl::kInput:
    case MainControl::kDialogueView:
      return true;
    default:
      return false;  // no focus, no input of their own
  }
}

// The dialogue view keeps the focus the user gave it, so that its text can be
// selected and copied from the keyboard; so does a button of the input row
// that Tab moved it to, while the button is enabled. Anywhere else the focus
// goes to the input field.
MainControl MainWindowModel::FocusAfterRefresh() const {
  if (focused_ == MainControl::kDialogueView) return *focused_;
  if (focused_ && focused_ == tabbed_to_ && ControlEnabled(*focused_)) return *focused_;
  return MainControl::kInput;
}

MainControl MainWindowModel::NextTabStop(MainControl from, int step) const {
  const int n = static_cast<int>(kMainTabOrder.size());
  int at = -1;
  for (int i = 0; i < n; ++i) {
    if (kMainTabOrder[static_cast<size_t>(i)] == from) at = i;
  }
  // From a control outside the order, Tab starts at its first and Shift+Tab
  // at its last.
  if (at < 0) at = step > 0 ? n - 1 : 0;
  for (int k = 1; k <= n; ++k) {
    const MainControl next = kMainTabOrder[static_cast<size_t>(((at + step * k) % n + n) % n)];
    if (ControlEnabled(next)) return next;
  }
  return MainControl::kInput;
}

// --- the keys and the menu

MainWindowModel::KeyTaken MainWindowModel::KeyPressed(const KeyPress& press, MainControl focused) {
  Change change(*this);
  const KeyAction action = ActionOfKey(press, focused);
  switch (action) {
    case KeyAction::kControls:
      return KeyTaken::kNo;
    case KeyAction::kNothing:
      break;
    case KeyAction::kSay:
      // As the hidden item's shortcut: taken even while the item is disabled.
      if (state_.say_shortcut_enabled) Report(ReplyTurn());
      break;
    case KeyAction::kUndo:
      if (state_.undo_shortcut_enabled) conversation_.UndoLastLine();
      break;
    case KeyAction::kFocusNext:
    case KeyAction::kFocusBack:
      requests_.focus = NextTabStop(focused, action == KeyAction::kFocusNext ? 1 : -1);
      tabbed_to_ = requests_.focus;
      break;
    case KeyAction::kTypeInInput:
      requests_.focus = MainControl::kInput;
      return KeyTaken::kByInput;
  }
  return KeyTaken::kYes;
}

void MainWindowModel::Choose(const MenuEntry& entry) {
  const size_t i = entry.choice;
  switch (entry.command) {
    case MenuCommand::kNone:
      return;
    case MenuCommand::kNewDialogue:
      return NewDialogue();
    case MenuCommand::kSay:
      return Say();
    case MenuCommand::kExit:
      return Exit();
    case MenuCommand::kUndo:
      return UndoLastLine();
    case MenuCommand::kViewBackground:
      if (i < ViewBackgroundItems().size()) ChooseViewBackground(ViewBackgroundItems()[i].choice);
      return;
    case MenuCommand::kWindowColour:
      if (i < WindowColourItems().size()) ChooseWindowColour(WindowColourItems()[i].choice);
      return;
    case MenuCommand::kUserColour:
      if (i < TextColourItems().size()) ChooseUserColour(TextColourItems()[i].choice);
      return;
    case MenuCommand::kCpuColour:
      if (i < TextColourItems().size()) ChooseCpuColour(TextColourItems()[i].choice);
      return;
    case MenuCommand::kCpuUser:
      return ChooseMode(DialogueMode::kCpuUser);
    case MenuCommand::kCpuCpu:
      return ChooseMode(DialogueMode::kCpuCpu);
    case MenuCommand::kEditor:
      return OpenEditor();
  }
}

bool MainWindowModel::ItemEnabled(const MenuEntry& entry) const {
  switch (entry.command) {
    case MenuCommand::kSay:
      return state_.say_shortcut_enabled;
    case MenuCommand::kUndo:
      return state_.undo_shortcut_enabled;
    default:
      return true;
  }
}

bool MainWindowModel::ItemChecked(const MenuEntry& entry) const {
  const size_t i = entry.choice;
  switch (entry.command) {
    case MenuCommand::kViewBackground:
      return i < ViewBackgroundItems().size() &&
             ViewBackgroundItems()[i].choice == state_.view_background_checked;
    case MenuCommand::kUserColour:
      return i < TextColourItems().size() &&
             state_.user_colour_checked == TextColourItems()[i].choice;
    case MenuCommand::kCpuColour:
      return i < TextColourItems().size() &&
             state_.cpu_colour_checked == TextColourItems()[i].choice;
    case MenuCommand::kCpuUser:
      return state_.mode_checked == DialogueMode::kCpuUser;
    case MenuCommand::kCpuCpu:
      return state_.mode_checked == DialogueMode::kCpuCpu;
    default:
      return false;
  }
}

// --- the dialogue view's lines: shown, then refreshed

void MainWindowModel::LineAdded(const std::string& text, Rgb colour) {
  Change change(*this);
  if (lines_viewer_ != nullptr) lines_viewer_->LineAdded(text, colour);
  Refresh();
}

void MainWindowModel::LineRemoved(int index) {
  Change change(*this);
  if (lines_viewer_ != nullptr) lines_viewer_->LineRemoved(index);
  Refresh();
}

void MainWindowModel::Cleared() {
  Change change(*this);
  if (lines_viewer_ != nullptr) lines_viewer_->Cleared();
  Refresh();
}

// --- the input row

void MainWindowModel::InputChanged(std::string text) {
  if (text == input_) return;
  Change change(*this);
  input_ = std::move(text);
  Refresh();
}

void MainWindowModel::ClearInput() {
  requests_.clear_input = true;
  if (input_.empty()) return;
  input_.clear();
  Refresh();
}

Status MainWindowModel::ReplyTurn() {
  TurnResult result;
  // A turn can fail after its reply, while writing the transcript to the
  // log: it has then still been made, and its result counts.
  const Status turn = conversation_.RunTurn(TypedPhraseFromUtf8(input_), &result);
  if (result.clear_input) ClearInput();
  TimerSchedule& farewell = Schedule(MainTimer::kFarewellShrink);
  if (result.farewell && !farewell.running()) {
    farewell_from_.reset();
    streaks_.EndStreak(TickSource::kFarewell);
    // The user cannot resize the window, but the farewell can.
    state_.resizable = true;
    farewell.Start(Now());
  }
  return turn;
}

void MainWindowModel::Say() {
  Change change(*this);
  Report(ReplyTurn());
}

void MainWindowModel::UndoLastLine() {
  Change change(*this);
  conversation_.UndoLastLine();
}

void MainWindowModel::NewDialogue() {
  Change change(*this);
  conversation_.NewDialogue();
  ClearInput();
}

// --- idle remarks

void MainWindowModel::IdleCountTick() {
  Change change(*this);
  Schedule(MainTimer::kIdleCount).Advance(Now());
  bool remarked = false;
  const Status s = conversation_.IdleTick(&remarked);
  if (!s.ok()) {
    ReportTick(TickSource::kIdleRemark, s);
  } else if (remarked) {
    streaks_.EndStreak(TickSource::kIdleRemark);
  }
}

// --- the colour menus

void MainWindowModel::ChooseViewBackground(ViewBackground background) {
  Change change(*this);
  state_.view_background_checked = background;
  Schedule(MainTimer::kViewBackground).Start(Now());
}

void MainWindowModel::ViewBackgroundTick() {
  Change change(*this);
  state_.view_background = ColourOf(state_.view_background_checked);
  Schedule(MainTimer::kViewBackground).Stop();
}

void MainWindowModel::ChooseWindowColour(ShownColour colour) {
  Change change(*this);
  state_.window_colour = colour;
}

void MainWindowModel::ChooseUserColour(TextColour colour) {
  Change change(*this);
  state_.user_colour_checked = colour;
  conversation_.SetUserColourCode(static_cast<uint8_t>(colour));
}

void MainWindowModel::ChooseCpuColour(TextColour colour) {
  Change change(*this);
  state_.cpu_colour_checked = colour;
  conversation_.SetCpuColourCode(static_cast<uint8_t>(colour));
}

// --- the dialogue modes and the exchange

// The mark comes first: the refresh that the service line brings must see
// the mode as chosen, so that choosing the active mode again leaves the
// exchange timer running on its schedule.
void MainWindowModel::ChooseMode(DialogueMode mode) {
  Change change(*this);
  exchange_error_.clear();
  state_.mode_checked = mode;
  if (mode == DialogueMode::kCpuCpu) {
    conversation_.ChooseCpuCpu();
  } else {
    conversation_.ChooseCpuUser();
  }
  ShowModeAndExchangeError();
  Refresh();
}

void MainWindowModel::ShowModeAndExchangeError() {
  std::string text =
      state_.mode_checked == DialogueMode::kCpuCpu ? "Режим Cpu\\Cpu" : "Режим Cpu\\User";
  if (!exchange_error_.empty()) text += " — " + exchange_error_;
  state_.panels[2] = text;
}

void MainWindowModel::ExchangeTick() {
  Change change(*this);
  // The exchange file is read from the path replies are written to, and the
  // interval is the editor's, read clamped. A read that fails changes
  // neither the buffer nor the interval. A failure of either step shows in
  // the status bar until a tick succeeds, and in a box once per streak.
  TimerSchedule& exchange = Schedule(MainTimer::kExchangeTick);
  exchange.Advance(Now());
  Status s = conversation_.ReadExchange();
  if (s.ok()) {
    const milliseconds interval(exchange_interval_);
    if (exchange.period() != interval) exchange.SetPeriod(Now(), interval);
    s = ReplyTurn();
  }
  if (!s.ok()) {
    exchange_error_ = Cp1251ToUtf8(s.message());
    ShowModeAndExchangeError();
    ReportTick(TickSource::kExchange, s);
    return;
  }
  if (!exchange_error_.empty()) {
    exchange_error_.clear();
    ShowModeAndExchangeError();
  }
  streaks_.EndStreak(TickSource::kExchange);
}

void MainWindowModel::OpenEditor() {
  Change change(*this);
  SetRefreshOn(false);
  if (open_editor_) open_editor_();
}

void MainWindowModel::ShowWindow() {
  Change change(*this);
  requests_.show_window = true;
}

// --- the exit and the farewell

Status MainWindowModel::ExitStep() {
  if (Status s = conversation_.AppendExitLog(); !s.ok()) return s;
  requests_.close_window = true;
  return Status::Ok();
}

void MainWindowModel::Exit() {
  Change change(*this);
  Report(ExitStep());
}

void MainWindowModel::FarewellShrinkTick(const Box& now) {
  Change change(*this);
  TimerSchedule& farewell = Schedule(MainTimer::kFarewellShrink);
  farewell.Advance(Now());
  if (!farewell_from_) farewell_from_ = now;
  ++shrink_steps_;
  if (shrink_steps_ >= kFarewellSteps) {
    farewell.Stop();
    if (Status s = ExitStep(); !s.ok()) {
      // The program stays: one report, and the window as the farewell found it.
      ReportTick(TickSource::kFarewell, s);
      state_.resizable = false;
      requests_.place_window = farewell_from_;
      return;
    }
  }
  requests_.place_window =
      Box{now.x - 3, now.y - 2, std::max(0, now.width - 10), std::max(0, now.height - 8)};
}

}  // namespace sobesednik
