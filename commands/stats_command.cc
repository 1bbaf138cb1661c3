// `sobesednik stats`: the form, size and entries of every knowledge file, the
// learned-phrase figure and the keys with the most answers.
#include <algorithm>
#include <cstdio>

#include "commands/command_data_folder.h"
#include "commands/command_list.h"
#include "commands/knowledge_files.h"
#include "engine/association.h"
#include "engine/texts.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

// This is how many keys the "most answers" list shows at most.
constexpr size_t kTopKeys = 10;

struct KeyAnswers {
  std::string key;
  int64_t answers;
  // The entry's number, used to break ties between keys with equal answers.
  int line;
};

// Lines from 1 on with a key, by answers (the ";" after the key separator),
// most first, earlier lines first among equals.
std::vector<KeyAnswers> TopKeys(const LineList& words) {
  std::vector<KeyAnswers> keys;
  for (int i = 1; i < words.Count(); ++i) {
    const std::string_view line = words.Entry(i);
    const size_t separator = KeySeparatorOf(line);
    if (separator == std::string::npos) continue;
    // The ';' are counted from the separator on: two ';' after it count as 2 answers. A last
    // answer without its ';' is not counted.
    const auto answers = std::count(line.begin() + static_cast<long>(separator), line.end(), ';');
    // Lines whose count is zero are left out, so a key without answers never appears in the list.
    if (answers > 0) keys.push_back({std::string(line.substr(0, separator)), answers, i});
  }
  const size_t top = std::min(kTopKeys, keys.size());
  // Only the first `top` places are sorted: most answers first, the earlier line first among
  // equals. The resize then drops the rest.
  std::partial_sort(keys.begin(), keys.begin() + static_cast<long>(top), keys.end(),
                    [](const KeyAnswers& a, const KeyAnswers& b) {
                      return a.answers != b.answers ? a.answers > b.answers : a.line < b.line;
                    });
  keys.resize(top);
  return keys;
}

}  // namespace

int RunStats(const CommandArguments& args, CommandIo& io) {
  if (!args.operands.empty()) return UsageError(io, "stats", "takes no operand");
  std::string root;
  if (Status s = CommandDataFolder(io, args.Value("--data"), &root); !s.ok()) {
    return Failure(io, s);
  }
  const KnowledgeFolder folder(io.fs, root);

  // One unreadable file makes the exit code a failure, but every other file is still reported.
  int code = kExitOk;
  std::string text;
  char row[256];
  std::snprintf(row, sizeof row, "%-14s %-22s %12s %9s\n", "file", "format", "bytes", "entries");
  text += row;
  LineList words;
  bool have_words = false;
  for (const KnowledgeFile& file : KnowledgeFiles()) {
    LineList entries;
    std::string format;
    uint64_t size = 0;
    if (Status s = ReadEntries(folder, file.short_name, &entries, &format, &size); !s.ok()) {
      // An unreadable file keeps its row in the table, and its reason goes to the error stream.
      std::snprintf(row, sizeof row, "%-14s %s\n", file.file_name, "cannot be read");
      text += row;
      io.err(Cp1251ToUtf8(s.MessageWithReason()) + "\n");
      code = kExitFailure;
      continue;
    }
    std::snprintf(row, sizeof row, "%-14s %-22s %12llu %9d\n", file.file_name, format.c_str(),
                  static_cast<unsigned long long>(size), entries.Count());
    text += row;
    // The program's spelling of the name picks out the association file, the only one whose
    // entries are kept for the figures below.
    if (file.name == std::string_view(texts::kWordsFile)) {
      words = std::move(entries);
      have_words = true;
    }
  }
  // When Words.Dat could not be read, the learned-phrase figure and the key list are left out.
  if (have_words) {
    text += '\n';
    text += Cp1251ToUtf8(texts::LearnedFigureLabel());
    text += std::to_string(LearnedPhraseFigure(words));
    text += '\n';
    const std::vector<KeyAnswers> top = TopKeys(words);
    // The heading is printed only when at least one key has an answer.
    if (!top.empty()) text += "\nKeys with the most answers:\n";
    for (const KeyAnswers& key : top) {
      std::snprintf(row, sizeof row, "%8lld  ", static_cast<long long>(key.answers));
      text += row + Cp1251ToUtf8(key.key) + "\n";
    }
  }
  // The whole report is printed once, after every file has been read.
  io.out(text);
  return code;
}

}  // namespace sobesednik
