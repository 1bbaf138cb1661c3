// The phrases of a text to learn from: decoding a piece at a time, the log
// form, phrase making.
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

// How much of a text is made into phrases before they are published: small
// enough that learning starts soon, large enough that publishing costs
// nothing to speak of.
constexpr size_t kPieceBytes = 64 * 1024;

// One text on its way to phrases: where its bytes start (after a byte order
// mark) and how they are read.
struct TextForm {
  size_t start = 0;
  bool utf8 = false;  // well-formed UTF-8, converted as it is made
  bool log = false;   // the dialogue log: only its transcript lines count
};

// How many phrases the text can give at most: each takes a byte, and a
// line end parts it from the next.
size_t PhraseBound(std::string_view text) { return text.size() / 2 + 1; }

// Whether a line of the text starts with a transcript prefix: the text is
// then the dialogue log. The prefixes are ASCII, so the bytes are searched
// before they are converted, whatever the encoding; in UTF-8, characters
// before a prefix that the conversion drops leave it at the line's start.
bool IsDialogueLog(std::string_view text, bool utf8) {
  for (const std::string_view prefix : {std::string_view(texts::kUserPrefix),
                                        std::string_view(texts::kCpuPrefix)}) {
    for (size_t at = text.find(prefix); at != std::string_view::npos;
         at = text.find(prefix, at + 1)) {
      const size_t line = text.find_last_of("\r\n", at == 0 ? 0 : at - 1);
      const size_t line_start = at == 0 || line == std::string_view::npos ? 0 : line + 1;
      if (line_start == at) return true;
      if (utf8 && PhraseFromUtf8(text.substr(line_start, at - line_start)).empty()) return true;
    }
  }
  return false;
}

// Turns an RTF text into its CP1251 and finds how the text is to be read.
TextForm Prepare(FileBytes* text) {
  std::string_view view = text->view();
  if (LooksLikeRtf(view)) {
    const std::string decoded = DecodeRtf(view);
    text->Assign(decoded);
    return {0, false, IsDialogueLog(text->view(), false)};
  }
  TextForm form;
  if (view.starts_with(kByteOrderMark)) form.start = kByteOrderMark.size();
  view.remove_prefix(form.start);
  form.utf8 = IsValidUtf8(view);
  if (!form.utf8 && form.start > 0) {
    // CP1251 after all: the mark's bytes are not text.
    std::memmove(text->data(), view.data(), view.size());
    text->Resize(view.size());
    form.start = 0;
  }
  form.log = IsDialogueLog(text->view().substr(form.start), form.utf8);
  return form;
}

// Adds the phrases of whole lines of CP1251 text: every line, parted by
// CR LF, LF or CR, that is not empty (in the log, every transcript line
// without its prefix), cut to kLongestPhrase. *opens is true until the
// text's first phrase is added.
void AddPhrases(std::string_view lines, bool log, bool* opens, PhraseList* list) {
  const std::string_view user = texts::kUserPrefix, cpu = texts::kCpuPrefix;
  // A text without a CR (most are) needs no search for one in every line.
  const bool returns = std::memchr(lines.data(), '\r', lines.size()) != nullptr;
  const auto add = [&](std::string_view line) {
    if (log) {
      if (line.starts_with(user)) {
        line.remove_prefix(user.size());
      } else if (line.starts_with(cpu)) {
        line.remove_prefix(cpu.size());
      } else {
        return;
      }
    }
    if (line.empty()) return;
    list->Add(line.substr(0, kLongestPhrase), *opens);
    *opens = false;
  };
  const char* p = lines.data();
  const char* const end = p + lines.size();
  while (p < end) {
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
    const char* const line_end = lf ? static_cast<const char*>(lf) : end;
    for (;;) {
      const void* cr =
          returns ? std::memchr(p, '\r', static_cast<size_t>(line_end - p)) : nullptr;
      const char* const part_end = cr ? static_cast<const char*>(cr) : line_end;
      add({p, static_cast<size_t>(part_end - p)});
      if (!cr) break;
      p = part_end + 1;
    }
    p = lf ? line_end + 1 : end;
  }
}

// Makes the phrases of one prepared text, converting it in place piece by
// piece and publishing each piece's phrases.
void MakeText(FileBytes* text, const TextForm& form, PhraseList* list) {
  char* out = text->data();
  const char* in = text->data() + form.start;
  const char* const end = text->data() + text->size();
  bool opens = true;
  while (in < end) {
    // A piece ends after a line feed, so that it cuts no line and no
    // character: the piece converts as it would in the whole text.
    const char* piece_end = end;
    if (static_cast<size_t>(end - in) > kPieceBytes) {
      const void* lf = std::memchr(in + kPieceBytes, '\n', static_cast<size_t>(end - in) - kPieceBytes);
      if (lf) piece_end = static_cast<const char*>(lf) + 1;
    }
    std::string_view piece(in, static_cast<size_t>(piece_end - in));
    if (form.utf8) {
      // The CP1251 is never longer than the UTF-8: it is written behind
      // what is read, over bytes already made into phrases or converted.
      piece = {out, WellFormedUtf8ToCp1251(piece, out)};
      out += piece.size();
    }
    in = piece_end;
    AddPhrases(piece, form.log, &opens, list);
    list->Publish();
  }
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

void MakePhrases(std::span<FileBytes> texts, PhraseList* list) {
  // Every text is prepared first, so that the number of phrases allowed is
  // known before the first is published.
  std::vector<TextForm> forms;
  size_t bound = 0;
  for (FileBytes& text : texts) {
    forms.push_back(Prepare(&text));
    bound += PhraseBound(text.view().substr(forms.back().start));
  }
  list->Reserve(bound);
  for (size_t t = 0; t < texts.size(); ++t) {
    MakeText(&texts[t], forms[t], list);
    texts[t] = FileBytes();  // its phrases are in the book
  }
  list->Finish();
}

std::vector<std::string> DialoguePhrases(std::string_view bytes) {
  FileBytes text(bytes);
  PhraseList list;
  MakePhrases({&text, 1}, &list);
  std::vector<std::string> phrases;
  for (size_t n = 0; list.Ready(n); ++n) {
    phrases.emplace_back(list.book()[list[n].number].Text());
  }
  return phrases;
}

}  // namespace sobesednik
