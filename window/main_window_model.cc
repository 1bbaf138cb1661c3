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

void MainWindowModel::FocusChanged() {
  Change change(*this);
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
  requests_.focus_input = true;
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

void MainWindowModel::FarewellShrinkTick(const WindowRect& now) {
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
      WindowRect{now.x - 3, now.y - 2, std::max(0, now.width - 10), std::max(0, now.height - 8)};
}

}  // namespace sobesednik
