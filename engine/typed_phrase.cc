// The typed-phrase rule over the CP1251 table and the UTF-8 loops.
#include "engine/typed_phrase.h"

#include "text/cp1251.h"
#include "text/utf8_sequence.h"
#include "text/utf8_text.h"

namespace sobesednik {

TypedCharacter AddTypedCharacter(char32_t c, std::string* phrase) {
  const int byte = UnicodeToCp1251(c);
  if (byte < 0) return TypedCharacter::kNotHeld;
  if (phrase->size() >= kLongestTypedPhrase) return TypedCharacter::kPastLast;
  *phrase += static_cast<char>(byte);
  return TypedCharacter::kKept;
}

std::string TypedPhraseFromUtf8(std::string_view utf8) {
  std::string phrase(utf8.size(), '\0');
  if (IsValidUtf8(utf8)) {
    phrase.resize(WellFormedUtf8ToCp1251(utf8, phrase.data()));
  } else {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* const end = p + utf8.size();
    char* out = phrase.data();
    while (p < end) {
      size_t length = 1;
      const char32_t c = *p < 0x80 ? *p : utf8::DecodeSequence(p, end, length);
      if (c == utf8::kInvalid) length = 1;
      const int byte = c == utf8::kInvalid ? -1 : UnicodeToCp1251(c);
      if (byte >= 0) *out++ = static_cast<char>(byte);
      p += length;
    }
    phrase.resize(static_cast<size_t>(out - phrase.data()));
  }
  // CP1251 has one byte a character: the cut counts characters.
  if (phrase.size() > kLongestTypedPhrase) phrase.resize(kLongestTypedPhrase);
  return phrase;
}

}  // namespace sobesednik
