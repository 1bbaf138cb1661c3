// DialogueViewWidget: one text block per dialogue line, coloured as it was added.
#include "window/qt/dialogue_view_widget.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "window/qt/text_bridge.h"

namespace sobesednik {

DialogueViewWidget::DialogueViewWidget(const DialogueView& model, QWidget* parent)
    : QPlainTextEdit(parent) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setUndoRedoEnabled(false);
  for (int i = 0; i < model.Count(); ++i) LineAdded(model.Line(i), model.LineColour(i));
}

void DialogueViewWidget::SetBackground(const QColor& colour) {
  QPalette p = palette();
  p.setColor(QPalette::Base, colour);
  setPalette(p);
}

QColor DialogueViewWidget::Background() const { return palette().color(QPalette::Base); }

QString DialogueViewWidget::LineText(int index) const {
  if (index < 0 || index >= lines_) return {};
  return document()->findBlockByNumber(index).text();
}

QColor DialogueViewWidget::LineColour(int index) const {
  if (index < 0 || index >= lines_) return {};
  const QTextBlock block = document()->findBlockByNumber(index);
  return block.charFormat().foreground().color();
}

void DialogueViewWidget::LineAdded(const std::string& text, Rgb colour) {
  QTextCharFormat format;
  format.setForeground(QColor(colour.r, colour.g, colour.b));
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  if (lines_ > 0) cursor.insertBlock(QTextBlockFormat(), format);
  // The block's own format colours the line even when it is empty.
  cursor.setBlockCharFormat(format);
  cursor.insertText(ToQt(text), format);
  ++lines_;
  // Follow the conversation: the newest line in sight, at the left edge.
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  horizontalScrollBar()->setValue(0);
}

void DialogueViewWidget::LineRemoved(int index) {
  if (index < 0 || index >= lines_) return;
  if (lines_ == 1) {
    Cleared();
    return;
  }
  const QTextBlock block = document()->findBlockByNumber(index);
  QTextCursor cursor(block);
  // Take the line with the break before it (or, for the first, after it).
  if (index > 0) {
    cursor.movePosition(QTextCursor::PreviousBlock);
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
  } else {
    cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
  }
  cursor.removeSelectedText();
  --lines_;
}

void DialogueViewWidget::Cleared() {
  clear();
  lines_ = 0;
}

}  // namespace sobesednik
