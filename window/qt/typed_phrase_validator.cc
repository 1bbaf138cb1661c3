// TypedPhraseValidator: a QString's UTF-16 through the engine's rule.
#include "window/qt/typed_phrase_validator.h"

#include <algorithm>

#include "engine/typed_phrase.h"

namespace sobesednik {

// Views the QString's UTF-16 buffer without copying, passes the caret (clamped at 0) to
// KeepTypedField, and writes back text and caret only when the kept length differs; it never
// rejects input, always answering Acceptable.
QValidator::State TypedPhraseValidator::validate(QString& input, int& pos) const {
  const std::u16string_view text(reinterpret_cast<const char16_t*>(input.utf16()),
                                 static_cast<size_t>(input.size()));
  const TypedField kept = KeepTypedField(text, static_cast<size_t>(std::max(pos, 0)));
  if (kept.text.size() != text.size()) {
    input = QString::fromUtf16(kept.text.data(), static_cast<qsizetype>(kept.text.size()));
    pos = static_cast<int>(kept.caret);
  }
  return Acceptable;
}

}  // namespace sobesednik
