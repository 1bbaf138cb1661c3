// Fuzz target fuzz_decode_text: any bytes read as a knowledge file, as an RTF
// document and as UTF-8 must give text without a crash, a hang or a sanitizer
// report, and the reader must keep its promises about the text's size.
//
// The RTF reader has a block loop for what most documents are made of and a
// byte-by-byte loop, which alone reads documents in code page 1252. For
// 7-bit input that escapes no byte above 0x7F the code page changes nothing,
// so the same body under both headers must give the same text: a mismatch
// between the two loops aborts. Decoded in place or piece by piece, a
// document gives the text it gives whole, and the line breaks' loops find
// the same breaks. The UTF-8 check and conversion have block
// loops too: each one the processor has must give what the byte loop gives.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/file_lines.h"
#include "knowledge/line_list.h"
#include "text/cp1251.h"
#include "text/decode_text.h"
#include "text/line_breaks.h"
#include "text/rtf_reader.h"
#include "text/utf8_text.h"

namespace {

// True when `bytes` is 7-bit and has no "\'" before a digit 8-F, so that
// nothing in it reads differently in code pages 1251 and 1252.
bool SameInBothCodePages(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    if (bytes.substr(i, 2) == "\\'" && i + 2 < bytes.size() &&
        std::string_view("89abcdefABCDEF").find(bytes[i + 2]) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sobesednik;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  LineList list;
  list.SetText(DecodeText(bytes));
  list.JoinedText();
  // Decoded where they lie, the bytes give the same lines.
  LineList in_place;
  if (!DecodeTextLines(FileBytes(bytes), &in_place) || in_place.CopyLines() != list.CopyLines()) {
    std::abort();
  }

  // DecodeText only hands documents that start like RTF to the reader;
  // the reader must cope with anything.
  const std::string text = DecodeRtf(bytes);
  if (text.size() > bytes.size()) std::abort();  // never longer than its source
  std::string over(bytes);
  over.resize(DecodeRtfInPlace(over.data(), over.size()));
  if (over != text) std::abort();
  // Decoded in pieces cut after line breaks (each piece ends at the first
  // break past a length the input's last byte chooses), the text is the same.
  const size_t piece = size == 0 ? 1 : 1 + data[size - 1] % 64;
  RtfStreamDecoder stream;
  FileBytes streamed;
  size_t start = 0;
  for (size_t i = 0; i < size; ++i) {
    if ((bytes[i] == '\r' || bytes[i] == '\n') && i + 1 - start >= piece) {
      stream.Decode(bytes.substr(start, i + 1 - start), &streamed);
      start = i + 1;
    }
  }
  stream.Decode(bytes.substr(start), &streamed);
  if (streamed.view() != text) std::abort();
  list.SetText(text);

  if (SameInBothCodePages(bytes)) {
    const std::string body(bytes);
    if (DecodeRtf("{\\rtf1\\ansi " + body) != DecodeRtf("{\\rtf1\\ansi\\ansicpg1252 " + body)) {
      std::abort();
    }
  }

  // The line breaks' two loops agree.
  const LineBreaks breaks = CountLineBreaks(bytes);
  if (!(breaks == CountLineBreaksByWords(bytes))) std::abort();
  std::vector<uint32_t> ends(breaks.count + 1), by_words(breaks.count + 1);
  if (WriteLineEnds(bytes, ends.data()) - ends.data() !=
          WriteLineEndsByWords(bytes, by_words.data()) - by_words.data() ||
      !std::equal(ends.begin(), ends.end() - 1, by_words.begin())) {
    std::abort();
  }

  const std::string cp1251 = Utf8ToCp1251(bytes);
  if (cp1251.size() > bytes.size()) std::abort();
  if (IsValidUtf8(bytes) && cp1251.find('?') == std::string::npos &&
      Cp1251ToUtf8(cp1251) != bytes) {
    std::abort();  // UTF-8 of CP1251 characters only must come back unchanged
  }

  // The conversion runs in place, its output three bytes before its input
  // (as after a byte order mark).
  const bool well_formed = IsValidUtf8(bytes, SimdChoice::kByte);
  std::string expected(bytes.size(), '\0');
  expected.resize(WellFormedUtf8ToCp1251(bytes, expected.data(), SimdChoice::kByte));
  for (const SimdChoice loop : {SimdChoice::kAvx2, SimdChoice::kAvx512}) {
    if (!ProcessorRuns(loop)) continue;
    if (IsValidUtf8(bytes, loop) != well_formed) std::abort();
    std::string buffer = "bom" + std::string(bytes);
    buffer.resize(WellFormedUtf8ToCp1251(std::string_view(buffer).substr(3), buffer.data(), loop));
    if (buffer != expected) std::abort();
  }
  return 0;
}
