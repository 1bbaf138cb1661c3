// `sobesednik export DIR`: every knowledge file as UTF-8 plain text, one entry
// a line, which the program reads back as the same entries.
#include <filesystem>
#include <system_error>

#include "commands/command_list.h"
#include "commands/data_folder.h"
#include "commands/knowledge_files.h"
#include "knowledge/cp1251.h"

namespace sobesednik {

int RunExport(const CommandArguments& args, CommandIo& io) {
  if (args.operands.size() != 1) return UsageError(io, "export", "give exactly one OUTDIR");
  const std::string& out_dir = args.operands[0];
  std::string root;
  if (Status s = CommandDataFolder(io, args.Value("--data"), &root); !s.ok()) {
    return Failure(io, s);
  }
  const KnowledgeFolder folder(io.fs, root);

  // Everything is read before anything is written.
  std::vector<std::string> texts;
  for (const KnowledgeFile& file : KnowledgeFiles()) {
    LineList entries;
    if (Status s = ReadEntries(folder, file.short_name, &entries); !s.ok()) return Failure(io, s);
    std::string text;
    for (int i = 0; i < entries.Count(); ++i) text += Cp1251ToUtf8(entries.Entry(i)) + "\n";
    texts.push_back(std::move(text));
  }

  std::error_code error;
  std::filesystem::create_directories(out_dir, error);
  if (error) {
    io.err("Cannot create folder " + out_dir + ": " + error.message() + "\n");
    return kExitFailure;
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string path = out_dir + "/" + KnowledgeFiles()[i].file_name;
    if (Status s = io.fs.WriteFileAtomically(path, texts[i]); !s.ok()) {
      // The path is the system's, in UTF-8 already.
      io.err("Cannot create file " + path + ": " + s.reason() + "\n");
      return kExitFailure;
    }
  }
  io.out("export: " + std::to_string(texts.size()) + " files written to " + out_dir + "\n");
  return kExitOk;
}

}  // namespace sobesednik
