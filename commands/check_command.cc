// `sobesednik check`: the lint of the knowledge folder (CheckKnowledge),
// with the words of a spelling dictionary; exits 1 when it warns.
#include <string>
#include <vector>

#include "commands/command_data_folder.h"
#include "commands/command_list.h"
#include "commands/knowledge_check.h"
#include "commands/word_forms.h"
#include "engine/texts.h"
#include "knowledge/knowledge_folder.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

// The file name alone: "W2.Dat" for "Base\W2.Dat".
std::string FileName(const char* name) {
  // With no backslash, rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  const std::string_view text(name);
  return std::string(text.substr(text.rfind('\\') + 1));
}

}  // namespace

int RunCheck(const CommandArguments& args, CommandIo& io) {
  if (!args.operands.empty()) return UsageError(io, "check", "takes no operand");
  const bool no_dictionary = args.Has("--no-dictionary");
  // Without --dictionary the path falls back to io.dictionary. The test below still asks whether
  // --dictionary itself was given.
  std::string dictionary_path = args.Value("--dictionary").value_or(io.dictionary);
  if (no_dictionary && args.Value("--dictionary")) {
    return UsageError(io, "check", "--dictionary and --no-dictionary together");
  }
  // Every usage error is found before the data folder is chosen or any file is read.
  if (!no_dictionary && dictionary_path.empty()) {
    return UsageError(io, "check", "no dictionary is known: give --dictionary FILE.dic");
  }

  std::string root;
  if (Status s = CommandDataFolder(io, args.Value("--data"), &root); !s.ok()) {
    return Failure(io, s);
  }
  const KnowledgeFolder folder(io.fs, root, io.knowledge_limits);
  LineList words;
  // A file that fails to load ends the command with exit 1 before any checking begins.
  if (Status s = folder.Load(texts::kWordsFile, &words); !s.ok()) return Failure(io, s);
  std::vector<PoolToCheck> pools;
  for (const char* pool : {texts::kQuestionPool, texts::kStatementPool, texts::kRepeatPool,
                           texts::kInsultPool, texts::kLongPhrasePool, texts::kPausePool}) {
    LineList lines;
    if (Status s = folder.Load(pool, &lines); !s.ok()) return Failure(io, s);
    // Warnings name each pool by its file name alone, as FileName makes it.
    pools.emplace_back(FileName(pool), std::move(lines));
  }
  WordForms dictionary;
  if (!no_dictionary) {
    if (Status s = dictionary.Read(io.fs, dictionary_path); !s.ok()) return Failure(io, s);
  }

  // Under --no-dictionary a null dictionary is passed, and the dictionary file is never read.
  const std::vector<CheckWarning> warnings =
      CheckKnowledge(words, pools, no_dictionary ? nullptr : &dictionary);
  std::string text;
  for (const CheckWarning& w : warnings) {
    text += w.file + ":" + std::to_string(w.line) + ": «" + Cp1251ToUtf8(w.subject) + "» " +
            w.reason + "\n";
  }
  // Example: one warning ends the output with "check: 1 warning", and three end it with "check: 3
  // warnings".
  text += warnings.empty() ? "check: no warnings\n"
                           : "check: " + std::to_string(warnings.size()) +
                                 (warnings.size() == 1 ? " warning\n" : " warnings\n");
  io.out(text);
  // The exit code is 1 whenever any warning was printed.
  return warnings.empty() ? kExitOk : kExitFailure;
}

}  // namespace sobesednik
