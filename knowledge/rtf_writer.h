// Writing entries as a Rich Text Format document.
//
// The document names code page 1251 and one Cyrillic font; its text is the
// entries in order, each ended by "\par". Bytes outside 7-bit ASCII become
// "\'hh" escapes of their CP1251 value, "\", "{" and "}" are escaped, a tab is
// "\tab" and other control bytes are "\'hh". Other RTF readers open the result
// with the same text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "knowledge/file_bytes.h"

namespace sobesednik {

// The RTF document of `entries` (CP1251 text, one entry per paragraph).
std::string EncodeRtf(const std::vector<std::string>& entries);

// The same into *rtf, reusing its memory; nothing is written into it but the
// document. Cannot fail short of running out of memory.
void EncodeRtf(const std::vector<std::string>& entries, FileBytes* rtf);

}  // namespace sobesednik
