// `sobesednik show NAME [--grep TEXT]`: a knowledge file's entries, numbered.
#include "commands/command_data_folder.h"
#include "commands/command_list.h"
#include "commands/knowledge_files.h"
#include "engine/phrase.h"
#include "engine/typed_phrase.h"
#include "text/cp1251.h"

namespace sobesednik {

int RunShow(const CommandArguments& args, CommandIo& io) {
  if (args.operands.size() != 1) return UsageError(io, "show", "give exactly one NAME");
  const std::optional<std::string> grep = args.Value("--grep");
  // The program's comparison: CP1251, Russian letters through the
  // upper-casing map.
  const std::string needle = grep ? UpperCased(TypedPhraseFromUtf8(*grep)) : std::string();
  if (grep && needle.empty()) return UsageError(io, "show", "--grep needs text CP1251 can hold");

  std::string root;
  if (Status s = CommandDataFolder(io, args.Value("--data"), &root); !s.ok()) {
    return Failure(io, s);
  }
  // The folder is built without knowledge limits, since this command only reads.
  const KnowledgeFolder folder(io.fs, root);
  LineList entries;
  if (Status s = ReadEntries(folder, args.operands[0], &entries); !s.ok()) return Failure(io, s);
  std::string text;
  // Entries are numbered from 0, as Entry(i) counts them, and that number is printed with each
  // one.
  for (int i = 0; i < entries.Count(); ++i) {
    const std::string_view entry = entries.Entry(i);
    // The search text is matched anywhere in the entry, not only as a whole word.
    if (grep && UpperCased(entry).find(needle) == std::string::npos) continue;
    text += std::to_string(i) + "\t" + Cp1251ToUtf8(entry) + "\n";
    // Output goes out in pieces of about 64 KiB, so a large file is never held as one string.
    if (text.size() >= 65536) {
      io.out(text);
      text.clear();
    }
  }
  io.out(text);
  return kExitOk;
}

}  // namespace sobesednik
