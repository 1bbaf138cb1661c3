// The three forms of a phrase.
//
// The upper-casing map gives the matching form: Russian lower-case letters
// become capitals, nothing else changes. The first-letter capital and the
// end-punctuation rule give the display phrase, the form that is shown,
// compared and learned. All work on CP1251 byte strings.
#pragma once

#include <string>
#include <string_view>

namespace sobesednik {

// Maps а-я (0xE0-0xFF) to А-Я and ё (0xB8) to Ё (0xA8); every other byte is
// left as it is. Applying it twice gives the same as once.
void UpperCase(std::string& text);
std::string UpperCased(std::string_view text);
// The same into *upper, reusing its memory.
void UpperCased(std::string_view text, std::string* upper);

// Maps the first character alone through the upper-casing map. The empty
// string stays empty.
void CapitaliseFirstLetter(std::string& text);

// Looks at the last character only: "," becomes "."; "!", "?" and "." stay;
// after anything else a "." is appended. The empty string stays empty.
void ApplyEndPunctuation(std::string& text);

// The display phrase: first-letter capital, then the end-punctuation rule.
std::string DisplayForm(std::string_view phrase);
// The same into *display, reusing its memory.
void DisplayForm(std::string_view phrase, std::string* display);

// Makes a text one line: a final line break (CR LF, CR or LF) is dropped and
// every other line break becomes one blank.
std::string OneLine(std::string_view text);

}  // namespace sobesednik
