// DialogueViewWidget: the dialogue view on screen.
//
// A read-only text view that mirrors the engine's DialogueView line by line,
// each line in its own colour; the main window's model tells it of every
// change (MainWindowModel::SetLinesViewer). Lines are never wrapped (the view scrolls
// sideways), so a line on screen is a line of the model and "<" removes
// exactly what the model removes.
#pragma once

#include <QPlainTextEdit>

#include "engine/dialogue_view.h"

namespace sobesednik {

class DialogueViewWidget : public QPlainTextEdit, public DialogueViewObserver {
  Q_OBJECT

 public:
  // Shows the lines `model` holds now; later changes come as observer calls.
  explicit DialogueViewWidget(const DialogueView& model, QWidget* parent = nullptr);

  // The background colour of the view.
  void SetBackground(const QColor& colour);
  QColor Background() const;

  // The lines shown, as Qt strings, and the colour of line `index`.
  int LineCount() const { return lines_; }
  QString LineText(int index) const;
  QColor LineColour(int index) const;

  void LineAdded(const std::string& text, Rgb colour) override;
  void LineRemoved(int index) override;
  void Cleared() override;

 private:
  int lines_ = 0;  // the document always has one block; it is a line only when lines_ > 0
};

}  // namespace sobesednik
