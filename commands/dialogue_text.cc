// The phrases of a text to learn from: decoding, the log form, phrase making.
#include "commands/dialogue_text.h"

#include <algorithm>

#include "engine/texts.h"
#include "knowledge/cp1251.h"
#include "knowledge/rtf_reader.h"

namespace sobesednik {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The next code point of well-formed UTF-8 at *i, moving *i past it; -1 (and
// one byte on) for a byte that starts no well-formed sequence.
int32_t NextCodePoint(std::string_view utf8, size_t* i) {
  const auto byte = static_cast<unsigned char>(utf8[*i]);
  size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
  if (length == 0 || *i + length > utf8.size() || !IsValidUtf8(utf8.substr(*i, length))) {
    ++*i;
    return -1;
  }
  int32_t code = length == 1 ? byte : byte & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) code = (code << 6) | (utf8[*i + k] & 0x3F);
  *i += length;
  return code;
}

// UTF-8 as CP1251, dropping what CP1251 cannot hold.
std::string Utf8Dropping(std::string_view utf8) {
  std::string text;
  text.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const int32_t code = NextCodePoint(utf8, &i);
    const int byte = code < 0 ? -1 : UnicodeToCp1251(static_cast<char32_t>(code));
    if (byte >= 0) text += static_cast<char>(byte);
  }
  return text;
}

// The CP1251 text of the bytes.
std::string TextOf(std::string_view bytes) {
  if (LooksLikeRtf(bytes)) return DecodeRtf(bytes);
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii && IsValidUtf8(bytes)) return Utf8Dropping(bytes);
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
  std::string phrase = Utf8Dropping(utf8);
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
