// `sobesednik export [--force] DIR`: every knowledge file as UTF-8 plain
// text, one entry a line, which the program reads back as the same entries.
//
// The files are read together under the knowledge folder's lock, so they
// are one state of the knowledge even while `learn` or a conversation
// learns. Nothing is written into the knowledge folder itself, whatever the
// spelling that reaches it, and nothing replaces a file of DIR without
// --force. The files are written under temporary names first and given
// their names only once all are written; a failure on the way takes back
// what was done, so DIR ends as it was or with every file.
#include <array>
#include <memory>
#include <utility>

#include "commands/command_data_folder.h"
#include "commands/command_list.h"
#include "commands/knowledge_files.h"
#include "platform/save_temporary_name.h"
#include "platform/system_random.h"
#include "text/ascii_case.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

// Reads every knowledge file into *texts, as UTF-8 text one entry a line,
// holding the folder's lock meanwhile. Fails as KnowledgeFolder::LockFor
// ("the knowledge folder is busy") or ReadEntries.
Status ReadSnapshot(const KnowledgeFolder& folder, std::vector<std::string>* texts) {
  std::unique_ptr<KnowledgeFolder::Lock> lock;
  if (Status s = folder.LockFor(KnowledgeFiles().front().name, &lock); !s.ok()) return s;
  for (const KnowledgeFile& file : KnowledgeFiles()) {
    LineList entries;
    if (Status s = ReadEntries(folder, file.short_name, &entries); !s.ok()) return s;
    std::string text;
    for (int i = 0; i < entries.Count(); ++i) text += Cp1251ToUtf8(entries.Entry(i)) + "\n";
    texts->push_back(std::move(text));
  }
  return Status::Ok();
}

// A name beside `path` that nothing has: a save's temporary name.
Status TemporaryNameBeside(const std::string& path, std::string* name) {
  std::array<unsigned char, kSaveTemporaryRandomBytes> random{};
  if (!SystemRandomBytes(random.data(), random.size())) {
    return Status::IoError("cannot name a temporary file", "the system gives no random bytes");
  }
  *name = SaveTemporaryName(path, random.data());
  return Status::Ok();
}

// Why `dir` cannot take the export, or "" when it can: it is the knowledge
// folder (its identity, however it is spelled), it is not a folder, or
// (without `force`) it holds a file of a name the export writes, letter
// case aside as a folding file system would take it. With `force` a name
// held by anything but a file or a link still refuses it.
std::string RefusalOf(FileSystem& fs, const KnowledgeFolder& folder, const std::string& dir,
                      const FileStat& target, bool force) {
  FileStat knowledge;
  if (fs.Stat(folder.Resolve(KnowledgeFolder::kFolderName), &knowledge).ok() &&
      target.identity.SameFileAs(knowledge.identity)) {
    return "it is the knowledge folder";
  }
  if (target.kind != FileKind::kFolder) return "not a folder";
  std::vector<std::string> names;
  if (Status s = fs.ListFolder(dir, &names); !s.ok()) return Cp1251ToUtf8(s.reason());
  for (const std::string& name : names) {
    for (const KnowledgeFile& file : KnowledgeFiles()) {
      if (!EqualIgnoringAsciiCase(name, file.file_name)) continue;
      if (!force) return "it holds " + name + " already (--force replaces it)";
      FileStat held;
      if (fs.Stat(dir + "/" + name, &held).ok() && held.kind != FileKind::kRegular &&
          !held.symbolic_link) {
        return name + " in it is not a file";
      }
    }
  }
  return "";
}

// Makes `dir` and the folders above it that are missing; puts in *made
// those it made, the deepest last. On failure returns the file system's,
// with *made as far as it got.
Status MakeFolders(FileSystem& fs, const std::string& dir, std::vector<std::string>* made) {
  std::vector<std::string> missing;
  for (std::string at = dir; !at.empty();) {
    FileStat stat;
    if (fs.Stat(at, &stat).ok()) break;
    missing.push_back(at);
    const size_t slash = at.find_last_of('/', at.size() > 1 ? at.size() - 2 : 0);
    if (slash == std::string::npos || slash == 0) break;
    at.resize(slash);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (Status s = fs.CreateFolder(*it); !s.ok()) return s;
    made->push_back(*it);
  }
  return Status::Ok();
}

// One file of the export on its way: its name, the temporary file its text
// was written to, and the old file's temporary name while it is set aside.
struct Placing {
  std::string path, written, old;
  bool in_place = false;
};

// Writes `texts` into `dir` as every knowledge file: each under a temporary
// name first, then all given their names, which never replaces a file
// unless `force`: then an old file of a name is set aside and removed once
// all are in place. On failure takes back everything it did and returns
// "Cannot create file PATH" with the reason.
Status WriteAll(FileSystem& fs, const std::string& dir, const std::vector<std::string>& texts,
                bool force) {
  std::vector<Placing> files(texts.size());
  Status failure = Status::Ok();
  for (size_t i = 0; i < texts.size() && failure.ok(); ++i) {
    Placing& file = files[i];
    file.path = dir + "/" + KnowledgeFiles()[i].file_name;
    std::string temporary;
    failure = TemporaryNameBeside(file.path, &temporary);
    if (failure.ok()) failure = fs.ReplaceFileBytes(temporary, texts[i]);
    if (failure.ok()) file.written = std::move(temporary);
    if (!failure.ok()) failure = Status::CannotCreate(file.path).WithReason(failure.reason());
  }
  for (size_t i = 0; i < files.size() && failure.ok(); ++i) {
    Placing& file = files[i];
    FileStat old;
    if (force && fs.Stat(file.path, &old).ok()) {
      std::string aside;
      failure = TemporaryNameBeside(file.path, &aside);
      if (failure.ok()) failure = fs.Rename(file.path, aside);
      if (failure.ok()) file.old = std::move(aside);
    }
    if (failure.ok()) failure = fs.Rename(file.written, file.path);
    if (failure.ok()) {
      file.in_place = true;
      file.written.clear();
    }
    if (!failure.ok()) failure = Status::CannotCreate(file.path).WithReason(failure.reason());
  }
  // The old files go once all are in place; on failure the new ones go and
  // the old come back. What cannot be taken back stays: there is no more
  // that could be done.
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    if (!failure.ok() && it->in_place) static_cast<void>(fs.RemoveFile(it->path));
    if (!it->written.empty()) static_cast<void>(fs.RemoveFile(it->written));
    if (it->old.empty()) continue;
    if (failure.ok()) {
      static_cast<void>(fs.RemoveFile(it->old));
    } else {
      static_cast<void>(fs.Rename(it->old, it->path));
    }
  }
  return failure;
}

}  // namespace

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
  if (Status s = ReadSnapshot(folder, &texts); !s.ok()) return Failure(io, s);

  // The paths are the system's, in UTF-8 already.
  FileStat target;
  std::vector<std::string> made;
  if (io.fs.Stat(out_dir, &target).ok()) {
    if (const std::string refusal = RefusalOf(io.fs, folder, out_dir, target, args.Has("--force"));
        !refusal.empty()) {
      io.err("Cannot export into " + out_dir + ": " + refusal + "\n");
      return kExitFailure;
    }
  } else if (Status s = MakeFolders(io.fs, out_dir, &made); !s.ok()) {
    for (auto it = made.rbegin(); it != made.rend(); ++it)
      static_cast<void>(io.fs.RemoveFolder(*it));
    io.err("Cannot create folder " + out_dir + ": " + Cp1251ToUtf8(s.reason()) + "\n");
    return kExitFailure;
  }
  if (Status s = WriteAll(io.fs, out_dir, texts, args.Has("--force")); !s.ok()) {
    for (auto it = made.rbegin(); it != made.rend(); ++it)
      static_cast<void>(io.fs.RemoveFolder(*it));
    io.err(NamedFailure(s) + "\n");
    return kExitFailure;
  }
  io.out("export: " + std::to_string(texts.size()) + " files written to " + out_dir + "\n");
  return kExitOk;
}

}  // namespace sobesednik
