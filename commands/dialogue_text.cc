// The phrases of a text to learn from: decoding, the log form, phrase making.
#include "commands/dialogue_text.h"

#include <algorithm>
#include <cstring>

#include "engine/texts.h"
#include "knowledge/cp1251.h"
#include "knowledge/rtf_reader.h"
#include "knowledge/utf8_sequence.h"
#include "knowledge/utf8_text.h"

namespace sobesednik {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Turns the bytes into their CP1251 text, in place: RTF decoded, well-formed
// UTF-8 (with or without a byte order mark) converted, anything else taken
// as CP1251.
void DecodeInPlace(FileBytes* bytes) {
  std::string_view view = bytes->view();
  if (LooksLikeRtf(view)) {
    const std::string text = DecodeRtf(view);
    bytes->Assign(text);
    return;
  }
  if (view.starts_with(kByteOrderMark)) view.remove_prefix(kByteOrderMark.size());
  // Checked first, so that the conversion can write over the bytes it reads.
  if (IsValidUtf8(view)) {
    bytes->Resize(WellFormedUtf8ToCp1251(view, bytes->data()));
  } else if (view.size() < bytes->size()) {
    std::memmove(bytes->data(), view.data(), view.size());
    bytes->Resize(view.size());
  }
}

// The lines of the text, parted by CR LF, LF or CR. The line ends are found
// with memchr: LF first, then any CR within the line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // Room for every line at once: a text of many lines would otherwise be
  // copied from room to room as it grows, each touching fresh memory.
  const size_t line_feeds = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  const size_t returns = static_cast<size_t>(std::count(text.begin(), text.end(), '\r'));
  lines.reserve(line_feeds + returns + 1);
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
    const char* line_end = lf ? static_cast<const char*>(lf) : end;
    const char* next = lf ? line_end + 1 : end;
    // CR LF is one line end.
    if (lf && line_end > p && line_end[-1] == '\r') --line_end;
    // A text without a CR (most are) needs no search for one in every line.
    while (returns > 0) {
      const void* cr = std::memchr(p, '\r', static_cast<size_t>(line_end - p));
      if (!cr) break;
      lines.emplace_back(p, static_cast<size_t>(static_cast<const char*>(cr) - p));
      p = static_cast<const char*>(cr) + 1;
    }
    // A line closed by a lone CR at the very end has no line after it.
    if (p < line_end || lf) lines.emplace_back(p, static_cast<size_t>(line_end - p));
    p = next;
  }
  return lines;
}

}  // namespace

std::string PhraseFromUtf8(std::string_view utf8) {
  std::string phrase(utf8.size(), '\0');
  if (IsValidUtf8(utf8)) {
    phrase.resize(WellFormedUtf8ToCp1251(utf8, phrase.data()));
  } else {
    // Every byte that starts no well-formed sequence is dropped too.
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* const end = p + utf8.size();
    char* out = phrase.data();
    while (p < end) {
      size_t length = 1;
      const char32_t c = *p < 0x80 ? *p : utf8::DecodeSequence(p, end, length);
      if (c == utf8::kInvalid) length = 1;
      const int byte = c == utf8::kInvalid ? -1 : UnicodeToCp1251(c);
      if (byte >= 0) *out++ = static_cast<char>(byte);
      p += length;
    }
    phrase.resize(static_cast<size_t>(out - phrase.data()));
  }
  if (phrase.size() > kLongestPhrase) phrase.resize(kLongestPhrase);
  return phrase;
}

std::vector<std::string_view> DialoguePhrases(FileBytes* text) {
  DecodeInPlace(text);
  // CP1251 takes fewer bytes than UTF-8: the room it frees serves what is
  // allocated next, the list of lines first, without fresh memory.
  text->ShrinkToFit();
  std::vector<std::string_view> lines = SplitLines(text->view());

  // The dialogue log: only the transcript lines count, without their prefixes.
  const std::string_view user = texts::kUserPrefix, cpu = texts::kCpuPrefix;
  const bool log = std::any_of(lines.begin(), lines.end(), [&](std::string_view line) {
    return line.starts_with(user) || line.starts_with(cpu);
  });
  if (log) {
    std::vector<std::string_view> spoken;
    for (std::string_view line : lines) {
      if (line.starts_with(user)) spoken.push_back(line.substr(user.size()));
      if (line.starts_with(cpu)) spoken.push_back(line.substr(cpu.size()));
    }
    lines = std::move(spoken);
  }

  // The lines become the phrases in place.
  size_t phrases = 0;
  for (std::string_view line : lines) {
    if (!line.empty()) lines[phrases++] = line.substr(0, kLongestPhrase);
  }
  lines.resize(phrases);
  return lines;
}

}  // namespace sobesednik
