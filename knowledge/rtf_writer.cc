// Writing entries as an RTF document: a fixed header naming code page 1251 and
// one Cyrillic font, then every entry escaped byte by byte and ended by "\par"
// and a CR LF (a source line break, which readers ignore), then "}".
//
// Each byte's escape comes from a 256-entry table of at most seven characters,
// copied eight bytes at a time into a buffer sized up front for the longest
// document the entries could make, in one pass.
// A NUL byte is written as "\'00"; DecodeRtf gives it back as a NUL byte, so
// the round trip holds for any bytes, though other readers may drop it.
#include "knowledge/rtf_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sobesednik {
namespace {

constexpr std::string_view kHeader =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs20 ";
constexpr std::string_view kEntryEnd = "\\par\r\n";
constexpr std::string_view kTrailer = "}\r\n";

struct Escape {
  char text[7];
  unsigned char size;
};
static_assert(sizeof(Escape) == 8);

constexpr std::array<Escape, 256> MakeEscapes() {
  constexpr char kHex[] = "0123456789abcdef";
  std::array<Escape, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    Escape& e = table[b];
    if (b == '\t') {
      // The space ends the control word, so a following letter, digit or
      // space stays text.
      e = {{'\\', 't', 'a', 'b', ' ', 0, 0}, 5};
    } else if (b == '\\' || b == '{' || b == '}') {
      e = {{'\\', static_cast<char>(b), 0, 0, 0, 0, 0}, 2};
    } else if (b < 0x20 || b >= 0x80) {
      e = {{'\\', '\'', kHex[b >> 4], kHex[b & 15], 0, 0, 0}, 4};
    } else {
      e = {{static_cast<char>(b), 0, 0, 0, 0, 0, 0}, 1};
    }
  }
  return table;
}
constexpr std::array<Escape, 256> kEscapes = MakeEscapes();

// Every escape but the tab's takes at most four bytes, the tab's five.
static_assert(kEscapes['\t'].size == 5);
static_assert(std::count_if(kEscapes.begin(), kEscapes.end(),
                            [](const Escape& e) { return e.size > 4; }) == 1);

}  // namespace

std::string EncodeRtf(const std::vector<std::string>& entries) {
  FileBytes rtf;
  EncodeRtf(entries, &rtf);
  return std::string(rtf.view());
}

void EncodeRtf(const std::vector<std::string>& entries, FileBytes* rtf) {
  // One pass: the buffer is sized for the longest document the entries could
  // make (four bytes a byte, a tab's five) and cut to what was written;
  // nothing clears it first. Every escape is stored with a full eight-byte
  // copy, so the bound has room for one more.
  size_t bound = kHeader.size() + kTrailer.size() + sizeof(Escape);
  for (const std::string& entry : entries) {
    bound += entry.size() * 4 + static_cast<size_t>(std::count(entry.begin(), entry.end(), '\t')) +
             kEntryEnd.size();
  }

  rtf->Clear();  // nothing of the old content is worth copying on growth
  char* const start = rtf->Resize(bound);
  char* o = start;
  std::memcpy(o, kHeader.data(), kHeader.size());
  o += kHeader.size();
  for (const std::string& entry : entries) {
    for (const char c : entry) {
      const Escape& e = kEscapes[static_cast<unsigned char>(c)];
      std::memcpy(o, &e, sizeof e);
      o += e.size;
    }
    std::memcpy(o, kEntryEnd.data(), kEntryEnd.size());
    o += kEntryEnd.size();
  }
  std::memcpy(o, kTrailer.data(), kTrailer.size());
  o += kTrailer.size();
  rtf->Resize(static_cast<size_t>(o - start));
}

}  // namespace sobesednik
