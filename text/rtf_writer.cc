// Writing entries as an RTF document: a fixed header naming code page 1251 and
// one Cyrillic font, then every entry escaped byte by byte and ended by "\par"
// and a CR LF (a source line break, which readers ignore), then "}".
//
// Each byte's escape comes from a 256-entry table of at most seven characters,
// copied eight bytes at a time: for a whole document into a buffer sized up
// front for the longest document the entries could make, in one pass; for a
// save piece by piece into one small buffer used again for every piece.
// A NUL byte is written as "\'00"; DecodeRtf gives it back as a NUL byte, so
// the round trip holds for any bytes, though other readers may drop it.
#include "text/rtf_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sobesednik {
namespace {

constexpr std::string_view kHeader =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs20 ";
constexpr std::string_view kEntryEnd = "\\par\r\n";
constexpr std::string_view kTrailer = kRtfEnding;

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

// Writes the escapes of `size` bytes at `in` from `o` on; returns the end of
// what was written. Every escape is stored with a full eight-byte copy, so
// there must be space for eight bytes more than the escapes take.
char* Escaped(const char* in, size_t size, char* o) {
  for (const char* const end = in + size; in != end; ++in) {
    const Escape& e = kEscapes[static_cast<unsigned char>(*in)];
    std::memcpy(o, &e, sizeof e);
    o += e.size;
  }
  return o;
}

char* Copied(std::string_view text, char* o) {
  std::memcpy(o, text.data(), text.size());
  return o + text.size();
}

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
  // copy, so the bound has space for one more.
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
    o = Copied(kEntryEnd, Escaped(entry.data(), entry.size(), o));
  }
  o = Copied(kTrailer, o);
  rtf->Resize(static_cast<size_t>(o - start));
}

RtfDocumentSource::RtfDocumentSource(const std::vector<std::string>& entries, size_t piece_size)
    : RtfDocumentSource(
          entries.size(), [&entries](size_t i) { return std::string_view(entries[i]); },
          piece_size) {}

bool RtfFits(size_t count, uint64_t text_bytes,
             const std::function<std::string_view(size_t)>& entry, uint64_t most) {
  const uint64_t fixed =
      kHeader.size() + kTrailer.size() + kEntryEnd.size() * static_cast<uint64_t>(count);
  // A byte takes four bytes at most, a tab five.
  if (fixed + text_bytes * 5 <= most) return true;
  uint64_t size = fixed;
  for (size_t i = 0; i < count && size <= most; ++i) {
    for (const char c : entry(i)) size += kEscapes[static_cast<unsigned char>(c)].size;
  }
  return size <= most;
}

RtfDocumentSource::RtfDocumentSource(size_t count, std::function<std::string_view(size_t)> entry,
                                     size_t piece_size)
    : count_(count),
      entry_of_(std::move(entry)),
      piece_size_(std::max<size_t>(piece_size, 2 * kHeader.size())) {}

std::string_view RtfDocumentSource::Next() {
  if (trailer_given_) {
    buffer_ = FileBytes();  // the buffer serves the next document
    return {};
  }
  char* const start = buffer_.Resize(piece_size_);
  char* const limit = start + piece_size_;
  char* o = start;
  if (!header_given_) {
    o = Copied(kHeader, o);
    header_given_ = true;
  }
  // An entry may be longer than a piece: it is then encoded over several.
  while (entry_ < count_) {
    const std::string_view entry = entry_of_(entry_);
    // Each byte takes at most eight bytes of space, counting the copy's spill.
    const size_t fits =
        std::min(static_cast<size_t>(limit - o) / sizeof(Escape), entry.size() - offset_);
    o = Escaped(entry.data() + offset_, fits, o);
    offset_ += fits;
    if (offset_ < entry.size() || static_cast<size_t>(limit - o) < kEntryEnd.size()) break;
    o = Copied(kEntryEnd, o);
    ++entry_;
    offset_ = 0;
  }
  if (entry_ == count_ && !trailer_given_ && static_cast<size_t>(limit - o) >= kTrailer.size()) {
    o = Copied(kTrailer, o);
    trailer_given_ = true;
  }
  size_given_ += static_cast<size_t>(o - start);
  return {start, static_cast<size_t>(o - start)};
}

void WrittenRtfCheck::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (state_ == State::kNot) return;
    Take(static_cast<unsigned char>(c));
  }
}

void WrittenRtfCheck::Take(unsigned char byte) {
  const auto hex_value = [](unsigned char b) {
    if (b >= '0' && b <= '9') return static_cast<int>(b - '0');
    if (b >= 'a' && b <= 'f') return static_cast<int>(b - 'a' + 10);
    return -1;  // the writer's hex digits are lower-case
  };
  switch (state_) {
    case State::kHeader:
      if (byte != static_cast<unsigned char>(kHeader[header_at_])) break;
      if (++header_at_ == kHeader.size()) state_ = State::kText;
      return;
    case State::kText:
      if (byte == '\\') {
        state_ = State::kBackslash;
        return;
      }
      if (byte == '}' && !within_entry_) {
        state_ = State::kEnding;
        ending_at_ = 1;
        return;
      }
      // Every other byte the writer leaves as it is: printable ASCII and DEL.
      if (byte < 0x20 || byte >= 0x80 || byte == '{' || byte == '}') break;
      within_entry_ = true;
      return;
    case State::kBackslash:
      within_entry_ = true;
      if (byte == '\\' || byte == '{' || byte == '}') {
        state_ = State::kText;
      } else if (byte == '\'') {
        state_ = State::kHex;
        hex_digits_ = 0;
        hex_ = 0;
      } else if (byte == 't' || byte == 'p') {
        state_ = State::kWord;
        word_ = byte == 't' ? std::string_view("\\tab ") : kEntryEnd;
        word_at_ = 2;
      } else {
        break;
      }
      return;
    case State::kHex: {
      const int digit = hex_value(byte);
      if (digit < 0) break;
      hex_ = hex_ * 16 + static_cast<unsigned>(digit);
      if (++hex_digits_ < 2) return;
      // Only what the writer escapes so; an escaped line break would split
      // the entry when read.
      if (kEscapes[hex_].size != 4 || kEscapes[hex_].text[1] != '\'' || hex_ == '\n' ||
          hex_ == '\r') {
        break;
      }
      state_ = State::kText;
      return;
    }
    case State::kWord:
      if (byte != static_cast<unsigned char>(word_[word_at_])) break;
      if (++word_at_ < word_.size()) return;
      state_ = State::kText;
      if (word_ == kEntryEnd) within_entry_ = false;
      return;
    case State::kEnding:
      if (byte != static_cast<unsigned char>(kTrailer[ending_at_])) break;
      if (++ending_at_ == kTrailer.size()) state_ = State::kDone;
      return;
    case State::kDone:
    case State::kNot:
      break;
  }
  state_ = State::kNot;
}

}  // namespace sobesednik
