// The rules a text field of the Win32 windows holds its text to, applied to
// the field's UTF-16 text as it comes in, typed or pasted: the input field
// keeps a phrase under the typed-phrase rule (engine/typed_phrase.h, as the
// console and the Qt field do), the exchange path keeps CP1251 characters.
// Line breaks are never kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sobesednik::win32 {

// A field's text and its caret (a UTF-16 offset into the text).
struct FieldText {
  std::wstring text;
  size_t caret = 0;
  friend bool operator==(const FieldText&, const FieldText&) = default;
};

// What the input field keeps of `field` (KeepTypedField); the caret moves
// left by the UTF-16 units dropped before it. Cannot fail.
FieldText KeepTypedPhrase(const FieldText& field);

// Whether the input field takes the character `c` typed on its own.
bool TypedPhraseTakes(wchar_t c);

// `field` with every character CP1251 cannot hold and every line break
// dropped; the caret moves as above. Cannot fail.
FieldText KeepCp1251(const FieldText& field);

}  // namespace sobesednik::win32
