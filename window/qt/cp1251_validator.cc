// Cp1251Validator: filters a line edit's text down to CP1251 characters.
#include "window/qt/cp1251_validator.h"

#include "window/qt/text_bridge.h"

namespace sobesednik {

// Each character is judged as one code point, a surrogate pair taken whole so it is never split;
// for "aЯ\n" with the cursor at 3, the line break at index 2 is dropped and the cursor moves to 2.
QValidator::State Cp1251Validator::validate(QString& input, int& pos) const {
  QString kept;
  kept.reserve(input.size());
  int new_pos = pos;
  for (qsizetype i = 0; i < input.size();) {
    const bool pair =
        input[i].isHighSurrogate() && i + 1 < input.size() && input[i + 1].isLowSurrogate();
    const qsizetype width = pair ? 2 : 1;
    const char32_t c = pair ? QChar::surrogateToUcs4(input[i], input[i + 1]) : input[i].unicode();
    if (c != U'\n' && c != U'\r' && FitsCp1251(c)) {
      kept.append(input.mid(i, width));
    } else if (i < pos) {
      new_pos -= static_cast<int>(width);
    }
    i += width;
  }
  // When nothing was dropped, the text and cursor are left untouched.
  if (kept.size() != input.size()) {
    input = kept;
    pos = new_pos;
  }
  return Acceptable;
}

}  // namespace sobesednik
