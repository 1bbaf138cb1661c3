// ExchangeEditorModel: the rules of the exchange editor ("Редактор"),
// without a toolkit.
//
// Nothing is copied or confirmed: the two fields are the settings, and every
// edit takes effect at once through the links (SetLinks). While the editor
// is in use its focus return pulls the focus back to one of the two fields
// every two seconds; "Хорошо" and "Отмена" both end the editing (neither
// hides the window nor undoes an edit) and give the main window back. A view
// calls one function for each edit, button and tick, and after every change
// reads state(), takes the requests and arms its timer for NextDue(). No
// call fails.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/clock.h"
#include "engine/random.h"
#include "engine/timer_schedule.h"

namespace sobesednik {

// The editor's two fields.
enum class EditorField { kPath, kInterval };

// What the editor shows. Texts are UTF-8.
struct ExchangeEditorState {
  std::string path;      // the path field's text, as the user typed it
  int interval = 0;      // the interval field's text read as ms, 1 to 60000
  bool editing = false;  // the focus return runs: from Open until a button
  bool shown = false;    // the window has been shown
};

// What the view is to do once, taken by TakeRequests.
struct ExchangeEditorRequests {
  bool show_and_activate = false;    // show the window, raise it, make it active
  std::optional<EditorField> focus;  // raise the window, make it active, focus this field
};

class ExchangeEditorModel {
 public:
  // The focus return's period.
  static constexpr std::chrono::milliseconds kFocusReturnPeriod{2000};

  // What the editor's edits and buttons reach outside it.
  struct Links {
    std::function<void(const std::string& cp1251_path)> path_changed;
    std::function<void(int milliseconds)> interval_changed;
    std::function<void()> editing_ended;
  };

  // A hidden editor with the default path and interval; `draws` seeds the
  // focus return's draws and `timers` times it. Both must outlive the model.
  ExchangeEditorModel(Clock& draws, SteadyClock& timers);
  ExchangeEditorModel(const ExchangeEditorModel&) = delete;
  ExchangeEditorModel& operator=(const ExchangeEditorModel&) = delete;

  // Called once after every change. Null: none.
  void SetChangeFunction(std::function<void()> changed) { changed_ = std::move(changed); }
  void SetLinks(Links links) { links_ = std::move(links); }

  const ExchangeEditorState& state() const { return state_; }
  // The path field's text in CP1251, as the exchange takes it.
  std::string path_cp1251() const;
  ExchangeEditorRequests TakeRequests();
  // When the focus return is next due; nothing while it is stopped.
  std::optional<std::chrono::milliseconds> NextDue() const { return focus_return_.due(); }
  // How long until the focus return is due: 0 when it is due already or
  // stopped.
  std::chrono::milliseconds TimeUntilDue();

  // The path field's text changed to `text` (UTF-8).
  void PathEdited(std::string text);
  // The interval field's text changed to `text`.
  void IntervalEdited(std::string_view text);
  // "Редактор": the focus return starts (again); the first time the window
  // is shown and made active.
  void Open();
  // "Хорошо" and "Отмена": the editing ends.
  void EndEditing();
  // The focus return: a draw of 0 to 5 gives the focus to the path field
  // when even, to the interval field when odd, and brings the editor forward.
  void FocusReturnTick();

 private:
  void Changed() {
    if (changed_) changed_();
  }

  Clock& draws_;
  SteadyClock& timers_;
  Random random_;
  std::function<void()> changed_;
  Links links_;
  ExchangeEditorState state_;
  ExchangeEditorRequests requests_;
  TimerSchedule focus_return_{kFocusReturnPeriod};
};

// Joins the editor to the main window and the conversation: "Редактор" opens
// the editor, its buttons switch the main window's refresh on again and show
// it, and the editor's path and interval are the exchange's path and interval
// from now on, every edit taking effect at once. Both models must outlive
// the use of the links. Cannot fail.
class MainWindowModel;
class Conversation;
void JoinExchangeEditor(MainWindowModel& main, ExchangeEditorModel& editor,
                        Conversation& conversation);

}  // namespace sobesednik
