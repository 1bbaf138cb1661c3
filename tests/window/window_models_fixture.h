// WindowModelsFixture: the main window's and the exchange editor's models,
// joined as the program joins them, over an in-memory knowledge folder and
// the fake clock, with a stand-in for their views: it takes the requests
// after every change, as a view does, keeps the input field's text and the
// window's place, and records the boxes (closing each at once unless asked
// to keep them open). RunUntil plays the timers as a view's timers would.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/conversation.h"
#include "knowledge/knowledge_folder.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/fake_knowledge.h"
#include "window/exchange_editor_model.h"
#include "window/main_window_model.h"

namespace sobesednik {

using std::chrono::milliseconds;

class WindowModelsFixture : public ::testing::Test {
 protected:
  WindowModelsFixture() {
    PutDefaultKnowledge(fs);
    clock.now = SeedForDieRoll(2);  // no long-phrase reply
  }

  // Creates the models; a test may change the knowledge before.
  void Create() {
    model = std::make_unique<MainWindowModel>(conversation, clock);
    editor = std::make_unique<ExchangeEditorModel>(clock, clock);
    JoinExchangeEditor(*model, *editor, conversation);
    model->SetChangeFunction([this] { TakeMainRequests(); });
    editor->SetChangeFunction([this] {
      const ExchangeEditorRequests requests = editor->TakeRequests();
      if (requests.show_and_activate) ++editor_shown;
      if (requests.focus) editor_focus.push_back(*requests.focus);
    });
    TakeMainRequests();  // the creation's
  }

  // Creates the models and runs the start-up load.
  void CreateLoaded() {
    Create();
    RunFor(milliseconds(1));
    ASSERT_TRUE(model->state().loaded);
  }

  // Types `text` into the input field and presses Insert.
  void Say(const std::string& text) {
    model->InputChanged(text);
    model->Say();
  }

  // Runs every tick due up to `end` on the steady clock, in the order they
  // fall due, the clock standing at each tick's moment.
  void RunUntil(milliseconds end) {
    for (;;) {
      std::optional<milliseconds> earliest;
      int job = -1;
      for (int i = 0; i < kMainTimers; ++i) {
        const auto due = model->NextDue(static_cast<MainTimer>(i));
        if (due && *due <= end && (!earliest || *due < *earliest)) {
          earliest = due;
          job = i;
        }
      }
      const auto editor_due = editor->NextDue();
      if (editor_due && *editor_due <= end && (!earliest || *editor_due < *earliest)) {
        clock.steady = std::max(clock.steady, *editor_due);
        editor->FocusReturnTick();
        continue;
      }
      if (!earliest) break;
      clock.steady = std::max(clock.steady, *earliest);
      Tick(static_cast<MainTimer>(job));
    }
    clock.steady = std::max(clock.steady, end);
  }
  void RunFor(milliseconds span) { RunUntil(clock.steady + span); }

  void Tick(MainTimer job) {
    ++ticks[static_cast<size_t>(job)];
    switch (job) {
      case MainTimer::kRefresh:
        return model->RefreshTick();
      case MainTimer::kIdleCount:
        return model->IdleCountTick();
      case MainTimer::kStartupLoad:
        return model->StartupLoadTick();
      case MainTimer::kFarewellShrink:
        return model->FarewellShrinkTick(window);
      case MainTimer::kViewBackground:
        return model->ViewBackgroundTick();
      case MainTimer::kExchangeTick:
        return model->ExchangeTick();
    }
  }

  std::vector<std::string> Transcript() const {
    std::vector<std::string> lines;
    for (const std::string& line : conversation.transcript().CopyLines())
      lines.push_back(Utf(line));
    return lines;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const DialogueView& view = conversation.dialogue_view();
    for (int i = 0; i < view.Count(); ++i) lines.push_back(Utf(view.Line(i)));
    return lines;
  }

  FakeFileSystem fs;
  FakeClock clock;
  KnowledgeFolder folder{fs, "root"};
  Conversation conversation{folder, clock};
  std::unique_ptr<MainWindowModel> model;
  std::unique_ptr<ExchangeEditorModel> editor;

  // What the stand-in view saw.
  std::vector<std::string> messages;  // the boxes' messages, in order
  std::vector<std::string> details;
  bool keep_boxes_open = false;
  int open_boxes = 0;
  int focus_requests = 0;
  std::optional<MainControl> focus;  // the control the focus was last given to
  bool report_focus = false;
  int shown_again = 0;
  bool closed = false;
  Box window{200, 150, 587, 380};  // where the window stands
  std::array<int, kMainTimers> ticks{};
  int editor_shown = 0;
  std::vector<EditorField> editor_focus;

  void CloseBoxes() {
    for (; open_boxes > 0; --open_boxes) model->ErrorBoxClosed();
  }

 private:
  void TakeMainRequests() {
    MainWindowRequests requests = model->TakeRequests();
    for (const ErrorBox& box : requests.boxes) {
      messages.push_back(box.message);
      details.push_back(box.detail);
      if (keep_boxes_open) {
        ++open_boxes;
      } else {
        model->ErrorBoxClosed();
      }
    }
    if (requests.clear_input) model->InputChanged("");
    if (requests.focus) {
      ++focus_requests;
      // The view moves the focus and, with report_focus, tells the model
      // when it went elsewhere.
      if (focus != requests.focus) {
        focus = requests.focus;
        if (report_focus) model->FocusChanged(focus);
      }
    }
    if (requests.show_window) ++shown_again;
    if (requests.place_window) window = *requests.place_window;
    if (requests.close_window) closed = true;
  }
};

}  // namespace sobesednik
