// Cp1251Validator: keeps out of a line edit every character that CP1251
// cannot hold, typed or pasted, so what the user sees is exactly what the
// engine gets.
#pragma once

#include <QValidator>

namespace sobesednik {

class Cp1251Validator : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;

  // Drops the characters CP1251 has no byte for (and line breaks), moving the
  // cursor back by as many as stood before it; what remains is acceptable.
  State validate(QString& input, int& pos) const override;
};

}  // namespace sobesednik
