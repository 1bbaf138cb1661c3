// The knowledge files by their short names.
#include "commands/knowledge_files.h"

#include <algorithm>
#include <functional>

#include "knowledge/file_lines.h"
#include "text/ascii_case.h"
#include "text/cp1251.h"
#include "text/rtf_reader.h"

namespace sobesednik {

// Built once, on the first call, and the reference stays valid for the rest of the run.
// FindKnowledgeFile walks the files in this order.
const std::vector<KnowledgeFile>& KnowledgeFiles() {
  static const std::vector<KnowledgeFile> kFiles = {
      {"Words", "Base\\Words.Dat", "Words.Dat"},
      {"W1", "Base\\W1.Dat", "W1.Dat"},
      {"W2", "Base\\W2.Dat", "W2.Dat"},
      {"Povtor", "Base\\Povtor.Dat", "Povtor.Dat"},
      {"X", "Base\\X.Dat", "X.Dat"},
      {"BigString", "Base\\BigString.Dat", "BigString.Dat"},
      {"Pause", "Base\\Pause.Dat", "Pause.Dat"},
      {"Log", "Base\\Log.Dornel", "Log.Dornel"},
  };
  return kFiles;
}

// This is a linear search on short names alone, so "w1" finds W1 but "W1.Dat" finds nothing.
// ReadEntries then takes such a name as a path.
const KnowledgeFile* FindKnowledgeFile(std::string_view short_name) {
  for (const KnowledgeFile& file : KnowledgeFiles()) {
    if (EqualIgnoringAsciiCase(file.short_name, short_name)) return &file;
  }
  return nullptr;
}

Status ReadEntries(const KnowledgeFolder& folder, std::string_view name_or_path, LineList* entries,
                   std::string* format, uint64_t* size) {
  const KnowledgeFile* known = FindKnowledgeFile(name_or_path);
  // A known short name is resolved inside the knowledge folder. For a known file, the failure
  // message names it as the program spells it ("Base\W1.Dat"); otherwise it names the text as
  // given.
  const std::string path =
      known != nullptr ? folder.Resolve(known->name) : std::string(name_or_path);
  const std::string_view name = known != nullptr ? known->name : name_or_path;
  // The form is told from the bytes before they are decoded.
  const auto look = [format](std::string_view bytes) { *format = DescribeFormat(bytes); };
  // The format callback is passed only when *format is wanted; otherwise an empty std::function
  // goes in its place.
  if (Status s =
          ReadFileLines(folder.fs(), path, kKnowledgeFileLimits, entries,
                        format != nullptr ? look : std::function<void(std::string_view)>(), size);
      !s.ok()) {
    return Status::CannotOpen(name).WithReason(s.reason());
  }
  return Status::Ok();
}

std::string DescribeFormat(std::string_view bytes) {
  // The order of the tests matters. ASCII bytes are also valid UTF-8, so they are tested first. A
  // BOM followed by invalid UTF-8 fails both UTF-8 tests and its BOM bytes are not ASCII, so it
  // comes out as "text, CP1251".
  if (bytes.empty()) return "empty";
  if (LooksLikeRtf(bytes)) return "RTF";
  if (bytes.starts_with("\xEF\xBB\xBF") && IsValidUtf8(bytes)) return "text, UTF-8 with BOM";
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return "text, ASCII";
  return IsValidUtf8(bytes) ? "text, UTF-8" : "text, CP1251";
}

}  // namespace sobesednik
