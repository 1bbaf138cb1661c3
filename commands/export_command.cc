// `sobesednik export [--force] DIR`: every knowledge file as UTF-8 plain
// text, one entry a line, which the program reads back as the same entries.
//
// The files are read together under the knowledge folder's lock, so they
// are one state of the knowledge even while `learn` or a conversation
// learns. Nothing is written into the knowledge folder itself, whatever the
// spelling that reaches it, and nothing replaces a file of DIR without
// --force (which replaces a name held in any letter case).
//
// DIR holds the old files or the new ones, never a mix, even when the export
// is killed: every new file is written first under a name of its own
// ("W1.Dat.export-new"), then a marker file says that all are written, then
// each old file is set aside ("w1.dat.export-old") and the new one renamed
// into its place; the set-aside files go, and the marker last. An export
// that fails on the way takes back what it did; one that is killed leaves
// names that the next export into DIR recognises before it writes: with the
// marker there it finishes putting the new files in place, without it it
// takes them away, so DIR is whole again, old or new. Ctrl+C stops the
// writing of the new files, which are then taken away, and waits for the
// renames.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "commands/command_data_folder.h"
#include "commands/command_list.h"
#include "commands/knowledge_files.h"
#include "platform/interrupt_guard.h"
#include "text/ascii_case.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

// Reads every knowledge file into *texts, as UTF-8 text one entry a line,
// holding the folder's lock meanwhile. Fails as KnowledgeFolder::LockFor
// ("the knowledge folder is busy") or ReadEntries.
Status ReadSnapshot(KnowledgeFolder& folder, std::vector<std::string>* texts) {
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

// The names an export gives its own files in DIR while it works.
constexpr std::string_view kNewSuffix = ".export-new";  // a new file, not yet in place
constexpr std::string_view kOldSuffix = ".export-old";  // an old file set aside
// Present from the moment all new files are written until all are in place.
constexpr std::string_view kPlacingName = "sobesednik-export.placing";

bool HasName(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The names in `names` that a new `file_name` takes the place of: the same
// letter case aside.
std::vector<std::string> HeldNames(const std::vector<std::string>& names,
                                   std::string_view file_name) {
  std::vector<std::string> held;
  for (const std::string& name : names) {
    if (EqualIgnoringAsciiCase(name, file_name)) held.push_back(name);
  }
  return held;
}

// The set-aside old files of `file_name` in `names`.
std::vector<std::string> SetAsideNames(const std::vector<std::string>& names,
                                       std::string_view file_name) {
  std::vector<std::string> aside;
  for (const std::string& name : names) {
    if (name.size() > kOldSuffix.size() && name.ends_with(kOldSuffix) &&
        EqualIgnoringAsciiCase(std::string_view(name).substr(0, name.size() - kOldSuffix.size()),
                               file_name)) {
      aside.push_back(name);
    }
  }
  return aside;
}

// What an export killed in `dir` left, made whole: with the marker there the
// new files are put in place (old ones removed) and the set-aside ones
// removed; without it the new files are removed and a set-aside file takes
// its name back. The temporary files of the new files' saves go either way.
// Sets *found when there was anything to do and *finished when the new files
// were put in place. On failure returns the file system's; doing it again
// goes on from where it stopped.
Status SettleKilledExport(FileSystem& fs, const std::string& dir, bool* found, bool* finished) {
  std::vector<std::string> names;
  if (Status s = fs.ListFolder(dir, &names); !s.ok()) return s;
  const bool forward = HasName(names, kPlacingName);
  *found = forward;
  *finished = forward;
  const auto path = [&dir](std::string_view name) { return dir + "/" + std::string(name); };
  Status result = Status::Ok();
  const auto keep = [&result](Status s) {
    if (result.ok() && !s.ok()) result = s;
    return s.ok();
  };
  for (const KnowledgeFile& file : KnowledgeFiles()) {
    const std::string fresh = std::string(file.file_name) + std::string(kNewSuffix);
    const bool has_new = HasName(names, fresh);
    const std::vector<std::string> aside = SetAsideNames(names, file.file_name);
    for (const std::string& name : names) {
      if (name.starts_with(fresh + ".tmp.") && IsSaveTemporaryName(name)) {
        *found = true;
        keep(fs.RemoveFile(path(name)));
      }
    }
    if (!has_new && aside.empty()) continue;
    *found = true;
    if (forward) {
      if (has_new) {
        bool cleared = true;
        for (const std::string& old : HeldNames(names, file.file_name)) {
          cleared = keep(fs.RemoveFile(path(old))) && cleared;
        }
        if (cleared) keep(fs.Rename(path(fresh), path(file.file_name)));
      }
      for (const std::string& old : aside) keep(fs.RemoveFile(path(old)));
    } else {
      // A set-aside file without its new one beside it had its place taken
      // by the new file, which goes.
      if (!has_new && HasName(names, file.file_name)) keep(fs.RemoveFile(path(file.file_name)));
      if (has_new) keep(fs.RemoveFile(path(fresh)));
      for (const std::string& old : aside) {
        keep(fs.Rename(path(old),
                       path(std::string_view(old).substr(0, old.size() - kOldSuffix.size()))));
      }
    }
  }
  for (const std::string& name : names) {
    if (name.starts_with(std::string(kPlacingName) + ".tmp.") && IsSaveTemporaryName(name)) {
      *found = true;
      keep(fs.RemoveFile(path(name)));
    }
  }
  if (forward && result.ok()) keep(fs.RemoveFile(path(kPlacingName)));
  return result;
}

// Why `dir` cannot take the export, or "" when it can: it is the knowledge
// folder (its identity, however it is spelled) or it is not a folder.
std::string RefusalOfFolder(FileSystem& fs, const KnowledgeFolder& folder, const FileStat& target) {
  FileStat knowledge;
  if (fs.Stat(folder.Resolve(KnowledgeFolder::kFolderName), &knowledge).ok() &&
      target.identity.SameFileAs(knowledge.identity)) {
    return "it is the knowledge folder";
  }
  if (target.kind != FileKind::kFolder) return "not a folder";
  return "";
}

// Why `dir` cannot take the export's files, or "" when it can: (without
// `force`) it holds a file of a name the export writes, letter case aside
// as a folding file system would take it. With `force` a name held by
// anything but a file or a link still refuses it.
std::string RefusalOfNames(FileSystem& fs, const std::string& dir, bool force) {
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

// One file of the export on its way: where it goes, the old files set aside
// for it (their names and the names they had), whether the new one is in
// place.
struct Placing {
  std::string path, fresh;
  std::vector<std::pair<std::string, std::string>> aside;
  bool in_place = false;
};

// Writes `texts` into `dir` as every knowledge file, as the file's opening
// paragraph tells: which never replaces a file unless `force`. Asks `stop`
// after each new file is written: when it says true, takes the new files
// away and sets *stopped. On failure takes back everything it did and
// returns "Cannot create file PATH" with the reason.
Status WriteAll(FileSystem& fs, const std::string& dir, const std::vector<std::string>& texts,
                bool force, const std::function<bool()>& stop, bool* stopped) {
  std::vector<Placing> files(texts.size());
  const std::string marker = dir + "/" + std::string(kPlacingName);
  const auto remove_new = [&] {
    for (const Placing& file : files) {
      if (!file.fresh.empty()) static_cast<void>(fs.RemoveFile(file.fresh));
    }
  };
  for (size_t i = 0; i < texts.size(); ++i) {
    Placing& file = files[i];
    file.path = dir + "/" + KnowledgeFiles()[i].file_name;
    const std::string fresh = file.path + std::string(kNewSuffix);
    if (Status s = fs.ReplaceFileBytes(fresh, texts[i]); !s.ok()) {
      remove_new();
      return Status::CannotCreate(file.path).WithReason(s.reason());
    }
    file.fresh = fresh;
    if (stop && stop()) {
      remove_new();
      *stopped = true;
      return Status::Ok();
    }
  }
  if (Status s = fs.ReplaceFileBytes(marker, ""); !s.ok()) {
    remove_new();
    return Status::CannotCreate(marker).WithReason(s.reason());
  }

  // From here a kill leaves what the next export finishes.
  std::vector<std::string> names;
  Status failure = fs.ListFolder(dir, &names);
  for (size_t i = 0; i < files.size() && failure.ok(); ++i) {
    Placing& file = files[i];
    if (force) {
      for (const std::string& old : HeldNames(names, KnowledgeFiles()[i].file_name)) {
        const std::string from = dir + "/" + old;
        const std::string to = from + std::string(kOldSuffix);
        failure = fs.Rename(from, to);
        if (!failure.ok()) break;
        file.aside.emplace_back(to, from);
      }
    }
    if (failure.ok()) failure = fs.Rename(file.fresh, file.path);
    if (failure.ok()) file.in_place = true;
    if (!failure.ok()) failure = Status::CannotCreate(file.path).WithReason(failure.reason());
  }
  if (failure.ok()) {
    // The old files go, then the marker: the export is done.
    for (const Placing& file : files) {
      for (const auto& [aside, had] : file.aside) static_cast<void>(fs.RemoveFile(aside));
    }
    static_cast<void>(fs.RemoveFile(marker));
    return Status::Ok();
  }
  // Taken back: each new file goes back to its own name and the old ones
  // take theirs again, so that DIR is as before but for the new files and
  // the marker; those go once all is back. What cannot be taken back stays,
  // with the marker, and the next export puts the new files in place.
  bool back = true;
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    if (it->in_place) back = fs.Rename(it->path, it->fresh).ok() && back;
    for (auto aside = it->aside.rbegin(); aside != it->aside.rend(); ++aside) {
      back = fs.Rename(aside->first, aside->second).ok() && back;
    }
  }
  if (back && fs.RemoveFile(marker).ok()) remove_new();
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
  KnowledgeFolder folder(io.fs, root, io.knowledge_limits);

  // Ctrl+C from here on stops the export before its renames, and waits for
  // them once they have begun.
  std::optional<InterruptGuard> guard;
  if (io.handle_interrupts) guard.emplace();
  const std::function<bool()> stop = [&] {
    return (guard && guard->Requested()) || (io.stop_requested && io.stop_requested());
  };
  // Everything is read before anything is written.
  std::vector<std::string> texts;
  if (Status s = ReadSnapshot(folder, &texts); !s.ok()) return Failure(io, s);
  if (stop()) {
    io.err("export: stopped by Ctrl+C; " + out_dir + " is as it was\n");
    return kExitInterrupted;
  }

  // The paths are the system's, in UTF-8 already.
  const bool force = args.Has("--force");
  FileStat target;
  std::vector<std::string> made;
  if (io.fs.Stat(out_dir, &target).ok()) {
    std::string refusal = RefusalOfFolder(io.fs, folder, target);
    if (refusal.empty()) {
      // What an export killed here left goes first, so that the folder is
      // one whole state before anything is looked at or written.
      bool found = false, finished = false;
      if (Status s = SettleKilledExport(io.fs, out_dir, &found, &finished); !s.ok()) {
        refusal = "what an interrupted export left cannot be cleared: " + s.reason();
      } else if (found) {
        io.err(
            "export: " + out_dir + " held what an interrupted export left; " +
            (finished ? "its files are now in place\n" : "it holds the files before it again\n"));
      }
    }
    if (refusal.empty()) refusal = RefusalOfNames(io.fs, out_dir, force);
    if (!refusal.empty()) {
      io.err("Cannot export into " + out_dir + ": " + refusal + "\n");
      return kExitFailure;
    }
  } else if (Status s = MakeFolders(io.fs, out_dir, &made); !s.ok()) {
    for (auto it = made.rbegin(); it != made.rend(); ++it)
      static_cast<void>(io.fs.RemoveFolder(*it));
    io.err("Cannot create folder " + out_dir + ": " + Cp1251ToUtf8(s.reason()) + "\n");
    return kExitFailure;
  }
  bool stopped = false;
  const Status written = WriteAll(io.fs, out_dir, texts, force, stop, &stopped);
  if (!written.ok() || stopped) {
    for (auto it = made.rbegin(); it != made.rend(); ++it)
      static_cast<void>(io.fs.RemoveFolder(*it));
  }
  if (!written.ok()) {
    io.err(NamedFailure(written) + "\n");
    return kExitFailure;
  }
  if (stopped) {
    io.err("export: stopped by Ctrl+C; " + out_dir + " is as it was\n");
    return kExitInterrupted;
  }
  io.out("export: " + std::to_string(texts.size()) + " files written to " + out_dir + "\n");
  return kExitOk;
}

}  // namespace sobesednik
