// IntervalField: key rules, arrows and the bounds applied on leaving.
#include "window/qt/interval_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <cstdint>

#include "exchange/interval.h"

namespace sobesednik {
namespace {

QChar LocaleDecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  return point.isEmpty() ? QChar('.') : point.front();
}

}  // namespace

IntervalField::IntervalField(QWidget* parent) : IntervalField(LocaleDecimalSeparator(), parent) {}

IntervalField::IntervalField(QChar decimal_separator, QWidget* parent)
    : QAbstractSpinBox(parent), decimal_separator_(decimal_separator) {
  setAccelerated(false);
  lineEdit()->setText(QString::number(kInitialExchangeInterval));
  connect(lineEdit(), &QLineEdit::textChanged, this, &IntervalField::textChanged);
}

int IntervalField::interval() const { return ReadInterval(text().toStdString()); }

void IntervalField::SetText(const QString& text) { lineEdit()->setText(text); }

bool IntervalField::Takes(QChar c) const {
  return (c >= QChar('0') && c <= QChar('9')) || c == QChar('+') || c == QChar('-') ||
         c == decimal_separator_;
}

QValidator::State IntervalField::validate(QString& input, int& /*pos*/) const {
  // Pasted text is held to the same characters as typed text.
  for (QChar c : input) {
    if (!Takes(c)) return QValidator::Invalid;
  }
  return QValidator::Acceptable;
}

void IntervalField::stepBy(int steps) {
  // Far beyond the bounds a number stays beyond them after a step; held to
  // 32 bits, the sum cannot overflow.
  const int64_t value = std::clamp<int64_t>(
      ParseWholeNumber(text().toStdString()).value_or(kMinExchangeInterval), INT32_MIN, INT32_MAX);
  lineEdit()->setText(QString::number(ClampInterval(value + steps)));
}

QAbstractSpinBox::StepEnabled IntervalField::stepEnabled() const {
  // The arrows always work: at a bound they leave the value where it is.
  return StepUpEnabled | StepDownEnabled;
}

void IntervalField::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const QString typed = event->text();
  const bool refused_character =
      typed.size() == 1 && typed.front().isPrint() && !Takes(typed.front());
  if (enter || refused_character) {
    QApplication::beep();
    event->accept();
    return;
  }
  QAbstractSpinBox::keyPressEvent(event);
}

void IntervalField::focusOutEvent(QFocusEvent* event) {
  if (const std::optional<int64_t> value = ParseWholeNumber(text().toStdString());
      value && (*value < kMinExchangeInterval || *value > kMaxExchangeInterval)) {
    lineEdit()->setText(QString::number(ClampInterval(*value)));
  }
  QAbstractSpinBox::focusOutEvent(event);
}

}  // namespace sobesednik
