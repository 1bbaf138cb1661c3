// Telling RTF, UTF-8 and CP1251 knowledge files apart and giving their text
// in CP1251. A CP1251 file with Cyrillic letters is almost never valid UTF-8
// (a lead byte such as 0xCF needs a continuation byte 0x80-0xBF after it), so
// strict validation is a safe test for UTF-8.
#include "text/decode_text.h"

#include <cstdint>
#include <cstring>

#include "text/cp1251.h"
#include "text/rtf_reader.h"

namespace sobesednik {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Index of the first byte >= 0x80, or the size when the text is ASCII.
size_t FirstNonAscii(std::string_view bytes) {
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

// Plain text without a byte order mark, into *text.
void DecodePlainText(std::string_view bytes, std::string* text) {
  const size_t first = FirstNonAscii(bytes);
  if (first < bytes.size() && IsValidUtf8(bytes.substr(first))) {
    *text = Utf8ToCp1251(bytes);
  } else {
    text->assign(bytes);
  }
}

bool EndsLine(std::string_view text) {
  return text.empty() || text.back() == '\n' || text.back() == '\r';
}

}  // namespace

std::string TextAfterDocument(std::string_view tail, bool ends_line) {
  if (tail.find_first_not_of(std::string_view(" \t\r\n\f\v\0\x1A", 8)) == std::string_view::npos) {
    return {};
  }
  if (tail.starts_with("\r\n")) {
    tail.remove_prefix(2);
  } else if (tail.starts_with('\r') || tail.starts_with('\n')) {
    tail.remove_prefix(1);
  }
  std::string text;
  DecodePlainText(tail, &text);
  if (!ends_line) text.insert(text.begin(), '\n');
  return text;
}

void DecodeText(std::string_view bytes, std::string* text) {
  if (LooksLikeRtf(bytes)) {
    size_t document = 0;
    DecodeRtf(bytes, text, SimdChoice::kAuto, &document);
    text->append(TextAfterDocument(bytes.substr(document), EndsLine(*text)));
    return;
  }
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
  DecodePlainText(bytes, text);
}

void DecodeTextInPlace(FileBytes* file) {
  FileBytes& bytes = *file;
  std::string_view view = bytes.view();
  if (LooksLikeRtf(view)) {
    size_t document = 0;
    const size_t size = DecodeRtfInPlace(bytes.data(), bytes.size(), SimdChoice::kAuto, &document);
    // The closing brace gave no text, so the tail's text and the line feed
    // before it fit between the document's text and the end of the bytes.
    const std::string tail =
        TextAfterDocument(view.substr(document), EndsLine({bytes.data(), size}));
    std::memcpy(bytes.data() + size, tail.data(), tail.size());
    bytes.Resize(size + tail.size());
  } else {
    const size_t skip = view.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
    view.remove_prefix(skip);
    const size_t first = FirstNonAscii(view);
    if (first < view.size() && IsValidUtf8(view.substr(first))) {
      // Converted where it lies; a byte order mark before it is then closed up.
      const size_t converted = Utf8ToCp1251InPlace(bytes.data() + skip, view.size());
      if (skip > 0) std::memmove(bytes.data(), bytes.data() + skip, converted);
      bytes.Resize(converted);
    } else if (skip > 0) {
      std::memmove(bytes.data(), bytes.data() + skip, view.size());
      bytes.Resize(view.size());
    }
  }
}

std::string DecodeText(std::string_view bytes) {
  std::string text;
  DecodeText(bytes, &text);
  return text;
}

}  // namespace sobesednik
