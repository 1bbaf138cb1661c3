// The knowledge files by their short names.
#include "commands/knowledge_files.h"

#include <algorithm>

#include "knowledge/ascii_case.h"
#include "knowledge/cp1251.h"
#include "knowledge/rtf_reader.h"
#include "knowledge/text_file.h"

namespace sobesednik {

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

const KnowledgeFile* FindKnowledgeFile(std::string_view short_name) {
  for (const KnowledgeFile& file : KnowledgeFiles()) {
    if (EqualIgnoringAsciiCase(file.short_name, short_name)) return &file;
  }
  return nullptr;
}

Status ReadEntries(const KnowledgeFolder& folder, std::string_view name_or_path, LineList* entries,
                   std::string* format, uint64_t* size) {
  const KnowledgeFile* known = FindKnowledgeFile(name_or_path);
  const std::string path =
      known != nullptr ? folder.Resolve(known->name) : std::string(name_or_path);
  const std::string_view name = known != nullptr ? known->name : name_or_path;
  FileBytes read;
  if (Status s = folder.fs().ReadFile(path, kKnowledgeFileLimits, &read); !s.ok()) {
    return Status::CannotOpen(name).WithReason(s.reason());
  }
  // Taken before the bytes are decoded where they lie.
  if (format != nullptr) *format = DescribeFormat(read.view());
  if (size != nullptr) *size = read.size();
  if (!DecodeTextFileLines(std::move(read), entries)) {
    return Status::CannotOpen(name).WithReason(kTooManyLinesReason);
  }
  return Status::Ok();
}

std::string DescribeFormat(std::string_view bytes) {
  if (bytes.empty()) return "empty";
  if (LooksLikeRtf(bytes)) return "RTF";
  if (bytes.starts_with("\xEF\xBB\xBF") && IsValidUtf8(bytes)) return "text, UTF-8 with BOM";
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return "text, ASCII";
  return IsValidUtf8(bytes) ? "text, UTF-8" : "text, CP1251";
}

}  // namespace sobesednik
