// `sobesednik forget PHRASE [--dry-run]`: removes a phrase from the pools it
// was learned into, its key line from the association file, and every answer
// that it is. Entries are compared as `show --grep` compares them: Russian
// letters through the upper-casing map, so «мастер и маргарита» forgets
// «Мастер и Маргарита.».
#include <memory>

#include "commands/command_data_folder.h"
#include "commands/command_list.h"
#include "engine/association.h"
#include "engine/phrase.h"
#include "engine/texts.h"
#include "engine/typed_phrase.h"
#include "knowledge/knowledge_folder.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

// The file name alone, as removals are reported: "W2.Dat".
std::string ShortName(const char* name) { return std::string(name).substr(5); }

std::string Removal(const char* file, int entry, std::string_view what) {
  return ShortName(file) + "\t" + std::to_string(entry) + "\t" + Cp1251ToUtf8(what) + "\n";
}

// Whether `entry` is the phrase whose upper display form is `key`.
bool IsThePhrase(std::string_view entry, const std::string& key) {
  return entry.size() == key.size() && UpperCased(entry) == key;
}

// Drops the pool lines that are the phrase; reports each. True if any.
bool ForgetInPool(const char* file, LineList* pool, const std::string& key, std::string* report) {
  LineList kept;
  for (int i = 0; i < pool->Count(); ++i) {
    if (IsThePhrase(pool->Entry(i), key)) {
      *report += Removal(file, i, pool->Entry(i));
    } else {
      kept.Append(pool->Entry(i));
    }
  }
  if (kept.Count() == pool->Count()) return false;
  *pool = std::move(kept);
  return true;
}

// Drops, from line 1 on, the lines whose key is the phrase's and the answers
// that are the phrase; reports each. True if any.
bool ForgetInAssociations(LineList* words, const std::string& key, std::string* report) {
  const char* file = texts::kWordsFile;
  LineList kept;
  bool changed = false;
  for (int i = 0; i < words->Count(); ++i) {
    const std::string_view line = words->Entry(i);
    const size_t separator = i == 0 ? std::string::npos : KeySeparatorOf(line);
    if (separator == std::string::npos) {
      kept.Append(line);
      continue;
    }
    if (IsThePhrase(line.substr(0, separator), key)) {
      *report += Removal(file, i, line);
      changed = true;
      continue;
    }
    // Each answer ends at its ";"; what follows the last ";" stays as it is.
    std::string rebuilt(line.substr(0, separator + 1));
    size_t start = separator + 1;
    for (size_t end; (end = line.find(';', start)) != std::string::npos; start = end + 1) {
      const std::string_view answer = line.substr(start, end - start);
      if (IsThePhrase(answer, key)) {
        *report += Removal(
            file, i,
            "answer " + std::string(answer) + " under " + std::string(line.substr(0, separator)));
        changed = true;
      } else {
        rebuilt += answer;
        rebuilt += ';';
      }
    }
    rebuilt += line.substr(start);
    kept.Append(rebuilt);
  }
  if (changed) *words = std::move(kept);
  return changed;
}

}  // namespace

int RunForget(const CommandArguments& args, CommandIo& io) {
  if (args.operands.size() != 1) return UsageError(io, "forget", "give exactly one PHRASE");
  const std::string phrase = TypedPhraseFromUtf8(args.operands[0]);
  if (phrase.empty()) return UsageError(io, "forget", "the PHRASE has no character CP1251 holds");
  const bool dry_run = args.Has("--dry-run");
  const std::string display = DisplayForm(phrase);
  const std::string key = UpperCased(display);

  std::string root;
  if (Status s = CommandDataFolder(io, args.Value("--data"), &root); !s.ok()) {
    return Failure(io, s);
  }
  KnowledgeFolder folder(io.fs, root, io.knowledge_limits);
  std::unique_ptr<KnowledgeFolder::Lock> lock;
  if (!dry_run) {
    // Saves killed part-way may have left temporary files; removing them
    // takes the lock for a moment, before the lock of the save is taken.
    static_cast<void>(folder.RemoveLeftoverTemporaries());
    if (Status s = folder.LockFor(texts::kWordsFile, &lock); !s.ok()) return Failure(io, s);
  }
  LineList questions, statements, words;
  for (auto [name, list] :
       {std::pair{texts::kQuestionPool, &questions}, std::pair{texts::kStatementPool, &statements},
        std::pair{texts::kWordsFile, &words}}) {
    if (Status s = folder.Load(name, list); !s.ok()) return Failure(io, s);
  }

  std::string report;
  const bool questions_changed = ForgetInPool(texts::kQuestionPool, &questions, key, &report);
  const bool statements_changed = ForgetInPool(texts::kStatementPool, &statements, key, &report);
  const bool words_changed = ForgetInAssociations(&words, key, &report);
  io.out(report);
  if (report.empty()) {
    io.out("forget: " + Cp1251ToUtf8(display) + " was not learned\n");
    return kExitOk;
  }
  if (dry_run) {
    io.out("forget: nothing changed (--dry-run)\n");
    return kExitOk;
  }
  for (auto [name, list, changed] :
       {std::tuple{texts::kQuestionPool, &questions, questions_changed},
        std::tuple{texts::kStatementPool, &statements, statements_changed},
        std::tuple{texts::kWordsFile, &words, words_changed}}) {
    if (!changed) continue;
    if (Status s = folder.Save(name, *list); !s.ok()) return Failure(io, s);
  }
  return kExitOk;
}

}  // namespace sobesednik
