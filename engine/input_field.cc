// The input field's rules applied to a CP1251 text.
#include "engine/input_field.h"

#include "engine/phrase.h"

namespace sobesednik {

std::string InputFieldPhrase(std::string_view text) {
  std::string phrase;
  for (const char c : OneLine(text)) {
    if (phrase.size() == kLongestTypedPhrase) break;
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) continue;
    phrase += c;
  }
  return phrase;
}

}  // namespace sobesednik
