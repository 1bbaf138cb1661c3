// Text that someone else wrote, as it may come in at any door of the
// program (typed or pasted into the input field, a console line, the
// exchange file, a text to learn from), with the phrase the typed-phrase
// rule makes of it; and what a dialogue leaves in the knowledge files, to
// compare the doors by. No entry holds a line break, which each door treats
// in its own way.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/fake_knowledge.h"

namespace sobesednik {

struct HostileText {
  const char* what;
  std::string utf8;
  std::string phrase;  // UTF-8
};

inline void PrintTo(const HostileText& text, std::ostream* out) { *out << text.what; }

// No text begins with д, ж or з: Wine (8.0) crashes shaping a Tahoma edit
// field whose first glyph is one of them, which Windows does not.
inline std::vector<HostileText> HostileTexts() {
  std::string long_line;
  for (int i = 0; i < 300; ++i) long_line += "я";
  return {
      {"a colour pasted from a terminal", "a\x1b[31mb", "ab"},
      {"arrow keys in the line", "Прив\x1b[D\x1b[Cет\x1bOH", "Привет"},
      {"NUL and BEL", std::string("до") + '\0' + "по\x07сле", "допосле"},
      {"a window title", "сигнал \x1b]0;титул\x07конец", "сигнал конец"},
      {"DEL, C1 and characters CP1251 lacks", "кот 🐈 \u009b31m и\x7f 中", "кот  31m и "},
      {"a tab stays", "таб\tтут", "таб\tтут"},
      {"a line past the longest phrase", long_line + "\x1b[0m", long_line.substr(0, 2 * 255)},
  };
}

// The characters of well-formed UTF-8, and the same as UTF-16.
inline std::u32string Characters(std::string_view utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += c;
    i += length;
  }
  return out;
}
inline std::u16string Utf16(std::u32string_view characters) {
  std::u16string out;
  for (const char32_t c : characters) {
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// The files a dialogue learns into, as their bytes: W1.Dat, W2.Dat and
// Words.Dat.
inline std::map<std::string, std::string> LearnedFiles(const FakeFileSystem& fs) {
  std::map<std::string, std::string> files;
  for (const char* file : {"W1.Dat", "W2.Dat", "Words.Dat"}) {
    const auto found = fs.files.find(FakeKnowledgePath(file));
    files[file] = found == fs.files.end() ? "<missing>" : found->second;
  }
  return files;
}

}  // namespace sobesednik
