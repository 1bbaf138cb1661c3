// InputLines: a byte-at-a-time UTF-8 decoder that keeps a bounded line.
#include "console/input_lines.h"

namespace sobesednik {

// The decoder's state lives in the members, so a character split across two calls still decodes
// whole: "\xD0" then "\x9F" gives U+041F.
void InputLines::Feed(std::string_view bytes, std::vector<InputLine>* lines) {
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    started_ = true;
    if (needed_ > 0) {
      if ((byte & 0xC0u) == 0x80u) {
        code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
        if (--needed_ == 0) {
          const char32_t c = code_point_;
          // least_ refuses overlong forms: E0 80 80 decodes to 0, below 0x800, so the line is
          // marked invalid.
          if (c < least_ || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            Invalid();
          } else {
            Keep(c);
          }
        }
        continue;
      }
      // The character is cut short; this byte starts afresh.
      needed_ = 0;
      Invalid();
    }
    // A broken sequence also falls through to here, so an LF that cut it still ends the line.
    if (byte == '\n') {
      lines->push_back(EndLine());
    } else if (byte < 0x80) {
      Keep(byte);
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      needed_ = 1, code_point_ = byte & 0x1Fu, least_ = 0x80;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      needed_ = 2, code_point_ = byte & 0x0Fu, least_ = 0x800;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      needed_ = 3, code_point_ = byte & 0x07u, least_ = 0x10000;
    } else {
      Invalid();
    }
  }
}

std::optional<InputLine> InputLines::Finish() {
  // With no bytes since the last LF, input that ends in LF adds no empty line.
  if (!started_) return std::nullopt;
  if (needed_ > 0) {
    needed_ = 0;
    Invalid();
  }
  return EndLine();
}

void InputLines::Keep(char32_t c) {
  if (line_.invalid) return;
  if (typed_.Add(c) == TypedCharacter::kPastLast) line_.cut = true;
}

void InputLines::Invalid() {
  line_.invalid = true;
  // The phrase gathered so far is dropped, and Keep adds nothing more to this line.
  typed_.TakePhrase();
}

InputLine InputLines::EndLine() {
  InputLine done = std::move(line_);
  done.cp1251 = typed_.TakePhrase();
  // needed_ is already 0 on every path to here.
  line_ = InputLine{};
  started_ = false;
  return done;
}

}  // namespace sobesednik
