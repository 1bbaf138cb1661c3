// The typed-phrase rule: a small state machine over CP1251 bytes for the
// control characters and escape sequences, the CP1251 table and the UTF-8
// loops for what comes in other encodings.
#include "engine/typed_phrase.h"

#include <algorithm>

#include "text/cp1251.h"
#include "text/utf8_sequence.h"
#include "text/utf8_text.h"

namespace sobesednik {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kBel = 0x07;

// C0 but the tab, DEL, and 0x98, which CP1251 holds as U+0098 (a C1 control).
bool IsDroppedControl(unsigned char byte) {
  return (byte < 0x20 && byte != '\t') || byte == 0x7F || byte == 0x98;
}

}  // namespace

TypedCharacter TypedText::Add(char32_t c) {
  const int byte = UnicodeToCp1251(c);
  if (byte < 0) return TypedCharacter::kDropped;
  return AddCp1251(static_cast<unsigned char>(byte));
}

TypedCharacter TypedText::AddCp1251(unsigned char byte) {
  // Within a sequence: whether this byte belongs to it (and goes with it) or
  // ends it and is taken as itself below.
  switch (sequence_) {
    case Sequence::kNone:
      break;
    case Sequence::kEscape:
      if (byte == '[') {
        sequence_ = Sequence::kControl;
      } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
        sequence_ = Sequence::kString;
      } else if (byte == 'O' || byte == 'N') {
        sequence_ = Sequence::kShift;
      } else if (byte >= 0x20 && byte <= 0x2F) {
        sequence_ = Sequence::kIntermediate;
      } else if (byte >= 0x30 && byte <= 0x7E) {
        sequence_ = Sequence::kNone;
      } else if (byte != kEsc) {
        sequence_ = Sequence::kNone;
        break;
      }
      return TypedCharacter::kDropped;
    case Sequence::kIntermediate:
      if (byte >= 0x20 && byte <= 0x2F) return TypedCharacter::kDropped;
      sequence_ = Sequence::kNone;
      if (byte >= 0x30 && byte <= 0x7E) return TypedCharacter::kDropped;
      break;
    case Sequence::kControl:
      // Parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, then the
      // final byte 0x40-0x7E.
      if (byte >= 0x20 && byte <= 0x3F) return TypedCharacter::kDropped;
      sequence_ = Sequence::kNone;
      if (byte >= 0x40 && byte <= 0x7E) return TypedCharacter::kDropped;
      break;
    case Sequence::kShift:
      sequence_ = Sequence::kNone;
      if (byte >= 0x20 && byte <= 0x7E) return TypedCharacter::kDropped;
      break;
    case Sequence::kString:
      if (byte == kBel) sequence_ = Sequence::kNone;
      if (byte == kEsc) sequence_ = Sequence::kStringEscape;
      return TypedCharacter::kDropped;
    case Sequence::kStringEscape:
      // "ESC \" ends the string; any other ESC begins a sequence of its own.
      sequence_ = Sequence::kEscape;
      if (byte == '\\') {
        sequence_ = Sequence::kNone;
        return TypedCharacter::kDropped;
      }
      return AddCp1251(byte);
  }
  if (byte == kEsc) {
    sequence_ = Sequence::kEscape;
    return TypedCharacter::kDropped;
  }
  if (IsDroppedControl(byte)) return TypedCharacter::kDropped;
  if (phrase_.size() >= kLongestTypedPhrase) return TypedCharacter::kPastLast;
  phrase_ += static_cast<char>(byte);
  return TypedCharacter::kKept;
}

std::string TypedText::TakePhrase() {
  std::string phrase = std::move(phrase_);
  phrase_.clear();
  sequence_ = Sequence::kNone;
  return phrase;
}

bool IsPlainTypedText(std::string_view cp1251) {
  return std::none_of(cp1251.begin(), cp1251.end(),
                      [](char c) { return IsDroppedControl(static_cast<unsigned char>(c)); });
}

std::string TypedPhraseFromCp1251(std::string_view cp1251) {
  if (IsPlainTypedText(cp1251)) {
    // CP1251 has one byte a character: the cut counts characters.
    return std::string(cp1251.substr(0, kLongestTypedPhrase));
  }
  TypedText typed;
  for (const char c : cp1251) {
    if (typed.AddCp1251(static_cast<unsigned char>(c)) == TypedCharacter::kPastLast) break;
  }
  return typed.TakePhrase();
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
  if (IsPlainTypedText(phrase)) {
    if (phrase.size() > kLongestTypedPhrase) phrase.resize(kLongestTypedPhrase);
    return phrase;
  }
  return TypedPhraseFromCp1251(phrase);
}

TypedField KeepTypedField(std::u16string_view text, size_t caret) {
  const auto high = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  const auto low = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  TypedField kept;
  kept.caret = std::min(caret, text.size());
  TypedText typed;
  for (size_t i = 0; i < text.size();) {
    // A pair stands for a character outside CP1251, as does half of one.
    const size_t width = high(text[i]) && i + 1 < text.size() && low(text[i + 1]) ? 2 : 1;
    const char32_t c = width == 2 ? char32_t{0x10000} : text[i];
    if (typed.Add(c) == TypedCharacter::kKept) {
      kept.text.append(text.substr(i, width));
    } else if (i < caret) {
      kept.caret -= std::min(width, caret - i);
    }
    i += width;
  }
  return kept;
}

}  // namespace sobesednik
