// The rules a text field of the Win32 windows holds its text to, applied to
// the field's UTF-16 text after every edit, typed or pasted: the input
// field keeps a phrase under the typed-phrase rule (engine/typed_phrase.h:
// CP1251 characters only, at most 255), the exchange path keeps CP1251
// characters. Line breaks are never kept.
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

// `field` with every character CP1251 cannot hold, every line break and,
// under the typed-phrase rule, every character past the 255th dropped; the
// caret moves left by the UTF-16 units dropped before it. Cannot fail.
FieldText KeepTypedPhrase(const FieldText& field);
FieldText KeepCp1251(const FieldText& field);

}  // namespace sobesednik::win32
