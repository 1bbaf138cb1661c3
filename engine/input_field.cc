// The input field's rules applied to a CP1251 text.
#include "engine/input_field.h"

#include "engine/phrase.h"

namespace sobesednik {

std::string InputFieldPhrase(std::string_view text) {
  std::string phrase;
  for (const char c : OneLine(text)) {
    if (phrase.size() == kLongestTypedPhrase) break;
    const auto byte = static_cast<unsigned char>(c);
    // 0x98 is the one CP1251 byte that stands for a C1 control (U+0098).
    if ((byte < 0x20 && c != '\t') || byte == 0x7F || byte == 0x98) continue;
    phrase += c;
  }
  return phrase;
}

}  // namespace sobesednik
