// Fuzz target fuzz_text_file: any bytes read as a knowledge file, as an RTF
// document and as UTF-8 must give text without a crash, a hang or a sanitizer
// report, and the reader must keep its promises about the text's size.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "knowledge/cp1251.h"
#include "knowledge/line_list.h"
#include "knowledge/rtf_reader.h"
#include "knowledge/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sobesednik;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  LineList list;
  list.SetText(DecodeTextFile(bytes));
  list.JoinedText();

  // DecodeTextFile only hands documents that start like RTF to the reader;
  // the reader must cope with anything.
  const std::string text = DecodeRtf(bytes);
  if (text.size() > bytes.size()) std::abort();  // never longer than its source
  list.SetText(text);

  const std::string cp1251 = Utf8ToCp1251(bytes);
  if (cp1251.size() > bytes.size()) std::abort();
  if (IsValidUtf8(bytes) && cp1251.find('?') == std::string::npos &&
      Cp1251ToUtf8(cp1251) != bytes) {
    std::abort();  // UTF-8 of CP1251 characters only must come back unchanged
  }
  return 0;
}
