// The knowledge files by their short names, and reading any file's entries as
// the program reads them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "knowledge/knowledge_folder.h"
#include "knowledge/line_list.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace sobesednik {

struct KnowledgeFile {
  const char* short_name;  // "W1", as the commands take it
  const char* name;        // "Base\W1.Dat", as the program spells it
  const char* file_name;   // "W1.Dat", the name on its own
};

// Every knowledge file, the association file and the pools first, the
// dialogue log last.
const std::vector<KnowledgeFile>& KnowledgeFiles();

// The file whose short name is `short_name`, letter case aside; null when
// there is none.
const KnowledgeFile* FindKnowledgeFile(std::string_view short_name);

// The entries of the file that `name_or_path` names: a short name reaches the
// knowledge folder's file, anything else is a path of the system. On failure
// returns "Cannot open file <name as given>" with the reason and leaves
// *entries alone.
// *format and *size (when not null) receive the file's form, as
// DescribeFormat gives it, and its size in bytes. A file of more lines than
// its size allows (MostLinesFor) fails with kTooManyLinesReason.
Status ReadEntries(const KnowledgeFolder& folder, std::string_view name_or_path, LineList* entries,
                   std::string* format = nullptr, uint64_t* size = nullptr);

// What form the bytes of a knowledge file have: "RTF", or "text" followed by
// its encoding ("CP1251", "UTF-8", "UTF-8 with BOM", "ASCII"), or "empty".
// Never fails.
std::string DescribeFormat(std::string_view bytes);

}  // namespace sobesednik
