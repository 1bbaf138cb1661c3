// Fuzz target fuzz_rtf_roundtrip: any bytes, split into entries at CR and LF,
// written as RTF and read back must give the same entries, through every
// decoding loop this processor can run; any bytes taken as the body of an RTF
// document must give one text whatever the loop; and any bytes as CP1251 must
// survive a trip through UTF-8. A mismatch aborts. The loops the processor
// cannot run are named on standard error once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp1251.h"
#include "text/rtf_reader.h"
#include "text/rtf_writer.h"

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

  static const std::vector<SimdChoice> loops = [] {
    std::vector<SimdChoice> runnable;
    for (const SimdChoice loop : {SimdChoice::kByte, SimdChoice::kAvx2, SimdChoice::kAvx512}) {
      if (ProcessorRuns(loop)) {
        runnable.push_back(loop);
      } else {
        std::fprintf(stderr, "fuzz_rtf_roundtrip: skipping the %s loop: not on this processor\n",
                     SimdChoiceName(loop));
      }
    }
    return runnable;
  }();

  const std::string rtf = EncodeRtf(entries);
  if (!LooksLikeRtf(rtf)) std::abort();
  if (DecodeRtf(rtf) != expected) std::abort();
  // The raw bytes as a document's body: tokens of every kind, broken ones
  // included, at every offset of the loops' blocks.
  const std::string document = "{\\rtf1\\ansi\\ansicpg1251 " + std::string(bytes) + "}";
  std::string first, text;
  DecodeRtf(document, &first, SimdChoice::kByte);
  for (const SimdChoice loop : loops) {
    DecodeRtf(rtf, &text, loop);
    if (text != expected) std::abort();
    DecodeRtf(document, &text, loop);
    if (text != first) std::abort();
  }

  const std::string utf8 = Cp1251ToUtf8(bytes);
  if (!IsValidUtf8(utf8) || Utf8ToCp1251(utf8) != bytes) std::abort();
  return 0;
}
