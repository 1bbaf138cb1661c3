// WindowFixture: a main window and its exchange editor, their models joined
// as the program joins them, over an in-memory knowledge folder, a clock the
// test sets, and error boxes that record their messages instead of opening
// (or, when asked, open real ones). The windows' timers run on the real
// steady time, as widgets do. Controls are found by their names, as a user
// finds them by their captions.
#pragma once

#include <QAction>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>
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
#include "window/qt/dialogue_view_widget.h"
#include "window/qt/error_boxes.h"
#include "window/qt/exchange_editor.h"
#include "window/qt/main_window.h"
#include "window/qt/status_bar.h"
#include "window/qt/window_app.h"

namespace sobesednik {

// How the fixture's error boxes show a failure.
enum class Boxes {
  kRecorded,      // the message goes to `messages`; the box closes at once
  kMessageBoxes,  // the program's own message boxes
};

class WindowFixture {
 public:
  // `prepare` may change the knowledge before the window is created.
  explicit WindowFixture(const std::function<void(FakeFileSystem&)>& prepare = {},
                         Boxes box_kind = Boxes::kRecorded)
      : boxes(box_kind == Boxes::kRecorded ? RecordingBox() : ErrorBoxes::OpenBox{}) {
    PutDefaultKnowledge(fs);
    clock.now = SeedForDieRoll(2);  // no long-phrase reply
    if (prepare) prepare(fs);
    model = std::make_unique<MainWindowModel>(conversation, SystemSteadyClock());
    editor_model = std::make_unique<ExchangeEditorModel>(clock, SystemSteadyClock());
    JoinExchangeEditor(*model, *editor_model, conversation);
    form = std::make_unique<MainWindow>(*model, boxes);
    boxes.SetParent(form.get());
    editor = std::make_unique<ExchangeEditor>(*editor_model);
  }

  template <typename T>
  T* Find(const char* name) const {
    return form->findChild<T*>(QString::fromLatin1(name));
  }
  QAction* Item(const char* name) const { return Find<QAction>(name); }
  QTimer* Timer(const char* name) const { return Find<QTimer>(name); }
  QToolButton* Button(const char* name) const { return Find<QToolButton>(name); }
  QLineEdit* Input() const { return Find<QLineEdit>("input"); }
  DialogueViewWidget* DialogueView() const { return Find<DialogueViewWidget>("dialogueView"); }
  StatusBar* Status() const { return Find<StatusBar>("statusBar"); }

  // The dialogue view as the engine holds it, and as the window shows it.
  QStringList View() const {
    QStringList lines;
    const sobesednik::DialogueView& view = conversation.dialogue_view();
    for (int i = 0; i < view.Count(); ++i) lines << QString::fromStdString(Utf(view.Line(i)));
    return lines;
  }
  QStringList Shown() const {
    QStringList lines;
    for (int i = 0; i < DialogueView()->LineCount(); ++i) lines << DialogueView()->LineText(i);
    return lines;
  }
  QStringList Transcript() const {
    QStringList lines;
    for (const std::string& line : conversation.transcript().CopyLines()) {
      lines << QString::fromStdString(Utf(line));
    }
    return lines;
  }

  // The entries of a knowledge file, in UTF-8.
  QStringList FileLines(const std::string& file) {
    LineList list;
    if (!folder.Load("Base\\" + file, &list).ok()) return {QStringLiteral("<unreadable>")};
    QStringList lines;
    for (const std::string& line : list.CopyLines()) lines << QString::fromStdString(Utf(line));
    return lines;
  }

  FakeFileSystem fs;
  FakeClock clock;
  KnowledgeFolder folder{fs, "root"};
  Conversation conversation{folder, clock};
  // Recorded boxes: what they said, in order. With keep_boxes_open they stay
  // open, holding off the boxes of ticks, until CloseBoxes.
  QStringList messages;
  QStringList details;  // their detail texts, in the same order
  bool keep_boxes_open = false;
  std::vector<std::function<void()>> open_boxes;
  void CloseBoxes() {
    std::vector<std::function<void()>> closing;
    closing.swap(open_boxes);
    for (const auto& close : closing) close();
  }
  std::unique_ptr<MainWindowModel> model;
  std::unique_ptr<ExchangeEditorModel> editor_model;
  ErrorBoxes boxes;
  std::unique_ptr<MainWindow> form;
  std::unique_ptr<ExchangeEditor> editor;

 private:
  ErrorBoxes::OpenBox RecordingBox() {
    return [this](const QString& message, const QString& detail, std::function<void()> closed) {
      messages << message;
      details << detail;
      if (keep_boxes_open) {
        open_boxes.push_back(std::move(closed));
      } else {
        closed();
      }
    };
  }
};

}  // namespace sobesednik
