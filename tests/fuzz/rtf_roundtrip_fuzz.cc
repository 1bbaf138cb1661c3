// Fuzz target fuzz_rtf_roundtrip: any bytes, split into entries at CR and LF,
// written as RTF and read back must give the same entries; and any bytes as
// CP1251 must survive a trip through UTF-8. A mismatch aborts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/cp1251.h"
#include "knowledge/rtf_reader.h"
#include "knowledge/rtf_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sobesednik;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Every CR and every LF ends an entry, so empty entries come up often.
  std::vector<std::string> entries;
  std::string expected;
  size_t start = 0;
  for (size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') continue;
    entries.emplace_back(bytes.substr(start, i - start));
    expected += entries.back();
    expected += '\n';
    start = i + 1;
  }

  const std::string rtf = EncodeRtf(entries);
  if (!LooksLikeRtf(rtf)) std::abort();
  if (DecodeRtf(rtf) != expected) std::abort();

  const std::string utf8 = Cp1251ToUtf8(bytes);
  if (!IsValidUtf8(utf8) || Utf8ToCp1251(utf8) != bytes) std::abort();
  return 0;
}
