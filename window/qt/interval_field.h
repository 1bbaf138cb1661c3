// IntervalField: the exchange editor's interval field, a whole number of
// milliseconds with up and down arrows.
//
// The field holds text, not a number: the user may leave it empty, with a
// sign alone or with a fraction while typing, and the exchange reads that
// text whenever it needs the interval (see exchange/interval.h). Typed
// characters are limited to digits, the two signs and the decimal separator;
// any other character, and Enter, is refused with a beep. A whole number out
// of 1 to 60000 is brought to the nearer bound when the field loses the focus.
#pragma once

#include <QAbstractSpinBox>
#include <QChar>

namespace sobesednik {

class IntervalField : public QAbstractSpinBox {
  Q_OBJECT

 public:
  // An initial text of 1000. `decimal_separator` is the one the field takes
  // besides digits and signs (the locale's, by default).
  explicit IntervalField(QWidget* parent = nullptr);
  IntervalField(QChar decimal_separator, QWidget* parent);

  // The interval the text reads as, 1 to 60000. Cannot fail.
  int interval() const;

  // Replaces the field's text, as typing it would.
  void SetText(const QString& text);

  // Whether `c` is a character the field takes.
  bool Takes(QChar c) const;

  // The arrows: the text's value plus `steps`, brought into 1 to 60000.
  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;

 signals:
  // The text changed to `text`, typed, pasted or stepped.
  void textChanged(const QString& text);

 protected:
  StepEnabled stepEnabled() const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QChar decimal_separator_;
};

}  // namespace sobesednik
