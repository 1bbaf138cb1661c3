// The three forms of a phrase, byte by byte over CP1251.
#include "engine/phrase.h"

namespace sobesednik {
namespace {

char UpperOf(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Bytes 0xE0 to 0xFF move down by 0x20 into 0xC0 to 0xDF, and every other byte but 0xB8 is
  // returned as is.
  if (byte >= 0xE0) return static_cast<char>(byte - 0x20);
  if (byte == 0xB8) return static_cast<char>(0xA8);
  return c;
}

}  // namespace

void UpperCase(std::string& text) {
  // The same map as UpperOf, in a form without branches that the compiler
  // can take many bytes a step.
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The two subtractions never both apply, since 0xB8 is below 0xE0. For 0xB8 the byte becomes
    // 0xA8, as in UpperOf.
    const unsigned char lower_letter = byte >= 0xE0 ? 0x20 : 0;
    const unsigned char yo = byte == 0xB8 ? 0x10 : 0;
    c = static_cast<char>(byte - lower_letter - yo);
  }
}

std::string UpperCased(std::string_view text) {
  std::string upper;
  UpperCased(text, &upper);
  return upper;
}

void UpperCased(std::string_view text, std::string* upper) {
  upper->assign(text);
  UpperCase(*upper);
}

void CapitaliseFirstLetter(std::string& text) {
  // Only the first byte is changed, so a phrase starting with a space keeps its first letter
  // lower-case.
  if (!text.empty()) text[0] = UpperOf(text[0]);
}

void ApplyEndPunctuation(std::string& text) {
  if (text.empty()) return;
  // A trailing comma becomes a full stop, so "Hi," gives "Hi." and "Hi" gives "Hi."; ending with
  // "!", "?" or "." is left alone.
  switch (text.back()) {
    case ',':
      text.back() = '.';
      break;
    case '!':
    case '?':
    case '.':
      break;
    default:
      text += '.';
  }
}

std::string DisplayForm(std::string_view phrase) {
  std::string display;
  DisplayForm(phrase, &display);
  return display;
}

void DisplayForm(std::string_view phrase, std::string* display) {
  display->assign(phrase);
  CapitaliseFirstLetter(*display);
  ApplyEndPunctuation(*display);
}

std::string OneLine(std::string_view text) {
  // One final line break is dropped first so that it does not become a trailing space: "a\r\nb\n"
  // gives "a b".
  if (text.ends_with("\r\n")) {
    text.remove_suffix(2);
  } else if (text.ends_with('\r') || text.ends_with('\n')) {
    text.remove_suffix(1);
  }
  std::string line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // A CR LF pair counts as one break and yields one space. A lone CR or LF each yield a space,
      // so "a\n\nb" gives "a" and "b" separated by two spaces.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      line += ' ';
    } else {
      line += c;
    }
  }
  return line;
}

}  // namespace sobesednik
