// DialogViewWidget: the dialog view on screen (`RichEdit1`).
//
// A read-only text view that mirrors the engine's DialogView line by line,
// each line in its own colour. Lines are never wrapped (the view scrolls
// sideways), so a line on screen is a line of the model and "<" removes
// exactly what the model removes.
#pragma once

#include <QPlainTextEdit>

#include "engine/dialog_view.h"

namespace sobesednik {

class DialogViewWidget : public QPlainTextEdit, private DialogViewObserver {
  Q_OBJECT

 public:
  // Shows `model` and follows its changes until destroyed.
  explicit DialogViewWidget(DialogView& model, QWidget* parent = nullptr);
  ~DialogViewWidget() override;

  // The background colour of the view.
  void SetBackground(const QColor& colour);
  QColor Background() const;

  // The lines shown, as Qt strings, and the colour of line `index`.
  int LineCount() const { return lines_; }
  QString LineText(int index) const;
  QColor LineColour(int index) const;

 signals:
  // The number of lines changed.
  void linesChanged();

 private:
  void LineAdded(const std::string& text, Rgb colour) override;
  void LineRemoved(int index) override;
  void Cleared() override;

  DialogView& model_;
  int lines_ = 0;  // the document always has one block; it is a line only when lines_ > 0
};

}  // namespace sobesednik
