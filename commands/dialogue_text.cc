// The phrases of a text to learn from: decoding, the log form, phrase making.
#include "commands/dialogue_text.h"

#include <algorithm>

#include "engine/texts.h"
#include "knowledge/cp1251.h"
#include "knowledge/rtf_reader.h"

namespace sobesednik {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The code point of the well-formed UTF-8 sequence of `length` bytes at `p`.
int32_t CodePointAt(const unsigned char* p, size_t length) {
  int32_t code = length == 1 ? p[0] : p[0] & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) code = (code << 6) | (p[k] & 0x3F);
  return code;
}

size_t SequenceLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
}

// UTF-8 as CP1251, dropping what CP1251 cannot hold (and, in text that is
// not well-formed throughout, every byte that starts no well-formed sequence).
// `well_formed` says whether the whole text is known to be well-formed UTF-8.
std::string Utf8Dropping(std::string_view utf8, bool well_formed) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* const end = p + utf8.size();
  std::string text(utf8.size(), '\0');
  char* out = text.data();
  while (p < end) {
    if (*p < 0x80) {
      *out++ = static_cast<char>(*p++);
      continue;
    }
    const size_t length = SequenceLength(*p);
    if (length == 0 || length > static_cast<size_t>(end - p) ||
        (!well_formed && !IsValidUtf8(std::string_view(reinterpret_cast<const char*>(p), length)))) {
      ++p;
      continue;
    }
    const int byte = UnicodeToCp1251(static_cast<char32_t>(CodePointAt(p, length)));
    if (byte >= 0) *out++ = static_cast<char>(byte);
    p += length;
  }
  text.resize(static_cast<size_t>(out - text.data()));
  return text;
}

// The CP1251 text of the bytes.
std::string TextOf(std::string_view bytes) {
  if (LooksLikeRtf(bytes)) return DecodeRtf(bytes);
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii && IsValidUtf8(bytes)) return Utf8Dropping(bytes, true);
  return std::string(bytes);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

std::string PhraseFromUtf8(std::string_view utf8) {
  std::string phrase = Utf8Dropping(utf8, IsValidUtf8(utf8));
  if (phrase.size() > kLongestPhrase) phrase.resize(kLongestPhrase);
  return phrase;
}

std::vector<std::string> DialoguePhrases(std::string_view bytes) {
  const std::string text = TextOf(bytes);
  std::vector<std::string_view> lines = SplitLines(text);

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

  std::vector<std::string> phrases;
  phrases.reserve(lines.size());
  for (std::string_view line : lines) {
    if (line.empty()) continue;
    phrases.emplace_back(line.substr(0, kLongestPhrase));
  }
  return phrases;
}

}  // namespace sobesednik
