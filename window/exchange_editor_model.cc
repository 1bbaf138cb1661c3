// ExchangeEditorModel: the fields, the focus return and the two buttons; and
// how the editor is joined to the main window.
#include "window/exchange_editor_model.h"

#include <algorithm>
#include <utility>

#include "engine/conversation.h"
#include "exchange/exchange_file.h"
#include "exchange/interval.h"
#include "text/cp1251.h"
#include "window/main_window_model.h"

namespace sobesednik {

// The model starts with editing and shown false. focus_return_ is not started, so NextDue is empty
// until Open.
ExchangeEditorModel::ExchangeEditorModel(Clock& draws, SteadyClock& timers)
    : draws_(draws), timers_(timers) {
  state_.path = kDefaultExchangePath;
  state_.interval = kInitialExchangeInterval;
}

// Converted from the UTF-8 state on every call; nothing is cached.
std::string ExchangeEditorModel::path_cp1251() const { return Utf8ToCp1251(state_.path); }

// std::exchange hands over the pending requests and resets them, so each request is delivered
// once.
ExchangeEditorRequests ExchangeEditorModel::TakeRequests() { return std::exchange(requests_, {}); }

// Due is a steady-clock time point. Due at 5000 ms with now at 5300 gives max(0, -300), which is
// 0.
std::chrono::milliseconds ExchangeEditorModel::TimeUntilDue() {
  const std::optional<std::chrono::milliseconds> due = NextDue();
  if (!due) return std::chrono::milliseconds(0);
  return std::max(std::chrono::milliseconds(0), *due - timers_.SteadyNow());
}

void ExchangeEditorModel::PathEdited(std::string text) {
  // An unchanged text calls no link and notifies nobody, so setting the field's text back to the
  // same value does not echo.
  if (text == state_.path) return;
  state_.path = std::move(text);
  if (links_.path_changed) links_.path_changed(path_cp1251());
  Changed();
}

void ExchangeEditorModel::IntervalEdited(std::string_view text) {
  // Unlike PathEdited, every call reaches the link and notifies, even when the interval read is
  // the same as before.
  state_.interval = ReadInterval(text);
  if (links_.interval_changed) links_.interval_changed(state_.interval);
  Changed();
}

void ExchangeEditorModel::Open() {
  // Each Open restarts the period from now. shown is set only once, so show_and_activate is
  // requested only the first time.
  focus_return_.Start(timers_.SteadyNow());
  state_.editing = true;
  if (!state_.shown) {
    state_.shown = true;
    requests_.show_and_activate = true;
  }
  Changed();
}

void ExchangeEditorModel::EndEditing() {
  // The link runs before the focus return stops and before editing turns false.
  if (links_.editing_ended) links_.editing_ended();
  focus_return_.Stop();
  state_.editing = false;
  Changed();
}

void ExchangeEditorModel::FocusReturnTick() {
  // The schedule is advanced before the draw. The draw is reseeded from the UTC milliseconds of
  // the day, so two ticks in the same millisecond draw alike.
  focus_return_.Advance(timers_.SteadyNow());
  random_.Reseed(draws_.UtcMillisecondsOfDay());
  requests_.focus = random_.Next(6) % 2 == 0 ? EditorField::kPath : EditorField::kInterval;
  Changed();
}

void JoinExchangeEditor(MainWindowModel& main, ExchangeEditorModel& editor,
                        Conversation& conversation) {
  // The current path and interval are pushed once at the join, so the conversation and the main
  // window match the editor before any edit. The links keep them in step from then on.
  conversation.SetExchangePath(editor.path_cp1251());
  main.SetExchangeInterval(editor.state().interval);
  editor.SetLinks({
      .path_changed =
          [&conversation](const std::string& path) { conversation.SetExchangePath(path); },
      .interval_changed = [&main](int milliseconds) { main.SetExchangeInterval(milliseconds); },
      .editing_ended =
          [&main] {
            main.SetRefreshOn(true);
            main.ShowWindow();
          },
  });
  // The opener captures the editor by reference, so "Редактор" reaches this same model.
  main.SetEditorOpener([&editor] { editor.Open(); });
}

}  // namespace sobesednik
