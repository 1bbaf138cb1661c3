// TypedPhraseValidator: holds the input field to the typed-phrase rule
// (engine/typed_phrase.h), typed or pasted, the rule the console, the
// exchange and the Win32 field apply, so what the user sees is exactly what
// the engine gets.
#pragma once

#include <QValidator>

namespace sobesednik {

class TypedPhraseValidator : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;

  // Keeps what the rule keeps of `input` (KeepTypedField), moving the cursor
  // back by as many UTF-16 units as were dropped before it; what remains is
  // acceptable.
  State validate(QString& input, int& pos) const override;
};

}  // namespace sobesednik
