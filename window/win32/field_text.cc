// The text fields' rules: a UTF-16 text through the engine's typed-phrase
// rule, or through the CP1251 table alone.
#include "window/win32/field_text.h"

#include <algorithm>

#include "engine/typed_phrase.h"
#include "text/cp1251.h"

namespace sobesednik::win32 {
namespace {

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Keeps the characters of `field` that `keep` takes, in order.
template <typename Keep>
FieldText KeepCharacters(const FieldText& field, Keep keep) {
  FieldText kept;
  kept.caret = field.caret;
  const std::wstring& text = field.text;
  for (size_t i = 0; i < text.size();) {
    const bool pair =
        IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
    const size_t width = pair ? 2 : 1;
    const char32_t c = pair ? 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) +
                                  (static_cast<char32_t>(text[i + 1]) - 0xDC00)
                            : static_cast<char32_t>(text[i]);
    if (c != U'\r' && c != U'\n' && keep(c)) {
      kept.text.append(text, i, width);
    } else if (i < field.caret) {
      kept.caret -= std::min(width, field.caret - i);
    }
    i += width;
  }
  return kept;
}

}  // namespace

// A Windows wide string is UTF-16.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

FieldText KeepTypedPhrase(const FieldText& field) {
  const TypedField kept = KeepTypedField(
      {reinterpret_cast<const char16_t*>(field.text.data()), field.text.size()}, field.caret);
  return {{reinterpret_cast<const wchar_t*>(kept.text.data()), kept.text.size()}, kept.caret};
}

bool TypedPhraseTakes(wchar_t c) {
  TypedText typed;
  return typed.Add(static_cast<char16_t>(c)) == TypedCharacter::kKept;
}

FieldText KeepCp1251(const FieldText& field) {
  return KeepCharacters(field, [](char32_t c) { return UnicodeToCp1251(c) >= 0; });
}

}  // namespace sobesednik::win32
