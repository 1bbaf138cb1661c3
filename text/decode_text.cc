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

}  // namespace

void DecodeText(std::string_view bytes, std::string* text) {
  if (LooksLikeRtf(bytes)) return DecodeRtf(bytes, text);
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
  const size_t first = FirstNonAscii(bytes);
  if (first < bytes.size() && IsValidUtf8(bytes.substr(first))) {
    *text = Utf8ToCp1251(bytes);
  } else {
    text->assign(bytes);
  }
}

void DecodeTextInPlace(FileBytes* file) {
  FileBytes& bytes = *file;
  std::string_view view = bytes.view();
  if (LooksLikeRtf(view)) {
    bytes.Resize(DecodeRtfInPlace(bytes.data(), bytes.size()));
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
