// KnowledgeFolder: matching the program's file names to files on disk, and
// loading, saving and locking them in the program's terms.
#include "knowledge/knowledge_folder.h"

#include <algorithm>
#include <vector>

#include "knowledge/file_lines.h"
#include "text/ascii_case.h"
#include "text/rtf_writer.h"

namespace sobesednik {
namespace {

// The parts of a name such as "Base\Words.Dat"; "\" and "/" both separate.
std::vector<std::string_view> PartsOf(std::string_view name) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '\\' || name[i] == '/') {
      if (i > start) parts.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

KnowledgeFolder::KnowledgeFolder(FileSystem& fs, std::string root, const ReadLimits& limits)
    : fs_(fs), root_(root.empty() ? "." : std::move(root)), limits_(limits) {}

std::string KnowledgeFolder::TooLargeToSave() const {
  return std::string("the file would be larger than ") + limits_.max_size_text;
}

std::string KnowledgeFolder::Resolve(std::string_view name) const {
  return ResolveFrom(root_, name);
}

std::string KnowledgeFolder::ResolveFrom(std::string start, std::string_view name) const {
  std::string path = std::move(start);
  std::vector<std::string> names;
  for (std::string_view part : PartsOf(name)) {
    std::string chosen(part);
    if (part != "." && part != ".." && fs_.ListFolder(path.empty() ? "/" : path, &names).ok()) {
      const bool exact = std::find(names.begin(), names.end(), part) != names.end();
      if (!exact) {
        // Several spellings of one name can exist side by side: take the
        // first in byte order, so the choice never changes between runs.
        std::sort(names.begin(), names.end());
        auto match = std::find_if(names.begin(), names.end(), [part](const std::string& n) {
          return EqualIgnoringAsciiCase(n, part);
        });
        if (match != names.end()) chosen = *match;
      }
    }
    path += '/';
    path += chosen;
  }
  return path;
}

KnowledgeFolder::Version KnowledgeFolder::Cache(const std::string& path,
                                                const FileIdentity& identity,
                                                const LineList* lines) const {
  CachedFile& cached = cache_[path];
  cached.identity = identity;
  cached.version = ++last_version_;
  cached.has_lines = lines != nullptr;
  cached.lines = lines != nullptr ? *lines : LineList();
  return cached.version;
}

Status KnowledgeFolder::Load(std::string_view name, LineList* list) const {
  const std::string path = Resolve(name);
  FileStat stat;
  // The identity is taken before the read: should the file change between
  // the two, the lines read are newer than the identity, and the next load
  // reads once more. The other order could keep old lines under a new one.
  const bool known = caching_ && fs_.Stat(path, &stat).ok() && stat.kind == FileKind::kRegular;
  if (known) {
    auto cached = cache_.find(path);
    if (cached != cache_.end() && cached->second.has_lines &&
        cached->second.identity == stat.identity) {
      *list = cached->second.lines;
      return Status::Ok();
    }
  }
  // Lines cached under an older identity go first, so that a list holding
  // them alone overwrites them in place instead of taking fresh memory.
  cache_.erase(path);
  if (Status s = ReadLines(name, path, list); !s.ok()) return s;
  if (known) Cache(path, stat.identity, list);
  return Status::Ok();
}

Status KnowledgeFolder::ReadLines(std::string_view name, const std::string& path,
                                  LineList* list) const {
  if (Status s = ReadFileLines(fs_, path, limits_, list); !s.ok()) {
    return Status::CannotOpen(name).WithReason(s.reason());
  }
  return Status::Ok();
}

Status KnowledgeFolder::LoadIfChanged(std::string_view name, Version* version, LineList* list,
                                      bool* read) const {
  const std::string path = Resolve(name);
  *read = false;
  // Taken before the read, as in Load.
  FileStat stat;
  const bool known = caching_ && fs_.Stat(path, &stat).ok() && stat.kind == FileKind::kRegular;
  auto cached = cache_.find(path);
  if (known && *version != 0 && cached != cache_.end() && cached->second.version == *version &&
      cached->second.identity == stat.identity) {
    return Status::Ok();
  }
  *version = 0;
  if (cached != cache_.end()) cache_.erase(cached);
  if (Status s = ReadLines(name, path, list); !s.ok()) return s;
  *read = true;
  if (known) *version = Cache(path, stat.identity, nullptr);
  return Status::Ok();
}

namespace {

// A document's bytes as another source gives them, counted on the way.
class CountedSource : public ContentSource {
 public:
  explicit CountedSource(ContentSource& inner) : inner_(inner) {}
  std::string_view Next() override {
    const std::string_view piece = inner_.Next();
    given_ += piece.size();
    return piece;
  }
  Status Failure() const override { return inner_.Failure(); }
  uint64_t given() const { return given_; }

 private:
  ContentSource& inner_;
  uint64_t given_ = 0;
};

}  // namespace

Status KnowledgeFolder::SaveAll(std::span<const DocumentToSave> files, size_t* saved) {
  std::vector<CountedSource> sources;
  std::vector<FileToSave> saves;
  sources.reserve(files.size());  // the saves point to them
  for (const DocumentToSave& file : files) {
    if (file.version != nullptr) *file.version = 0;
    const std::string path = Resolve(file.name);
    cache_.erase(path);
    sources.emplace_back(*file.source);
    saves.push_back({path, &sources.back()});
  }
  *saved = 0;
  const Status s = fs_.ReplaceFiles(saves, saved);
  for (size_t i = 0; i < *saved; ++i) {
    // The identity of what was just renamed into place, as in Save.
    FileStat stat;
    if (caching_ && fs_.Stat(saves[i].path, &stat).ok() && stat.size() == sources[i].given()) {
      const Version version = Cache(saves[i].path, stat.identity, nullptr);
      if (files[i].version != nullptr) *files[i].version = version;
    }
  }
  if (!s.ok()) return Status::CannotCreate(files[*saved].name).WithReason(s.reason());
  return Status::Ok();
}

Status KnowledgeFolder::Save(std::string_view name, const LineList& list) {
  const std::string path = Resolve(name);
  cache_.erase(path);
  const auto entry = [&list](size_t i) { return list.Entry(static_cast<int>(i)); };
  const size_t count = static_cast<size_t>(list.Count());
  if (!RtfFits(count, list.TextBytes(), entry, limits_.max_size)) {
    return Status::CannotCreate(name).WithReason(TooLargeToSave());
  }
  // The document is encoded from the lines piece by piece on its way to
  // disk, into one small buffer: no copy of the whole document is made.
  RtfDocumentSource document(count, entry);
  if (Status s = fs_.ReplaceFileFrom(path, document); !s.ok()) {
    return Status::CannotCreate(name).WithReason(s.reason());
  }
  // The identity of what was just renamed into place. Another program could
  // replace the file between the rename and this stat; a new file of the very
  // same size in that moment is the one case this misses.
  FileStat stat;
  if (caching_ && fs_.Stat(path, &stat).ok() && stat.size() == document.size_given()) {
    Cache(path, stat.identity, &list);
  }
  return Status::Ok();
}

void KnowledgeFolder::DropFromCache(std::string_view name) const { cache_.erase(Resolve(name)); }

void KnowledgeFolder::SetCaching(bool on) {
  caching_ = on;
  if (!on) cache_.clear();
}

Status KnowledgeFolder::LockFor(std::string_view name, std::unique_ptr<Lock>* lock) {
  lock->reset();
  const std::vector<std::string_view> parts = PartsOf(name);
  const std::string folder =
      parts.size() > 1 ? Resolve(name.substr(0, name.size() - parts.back().size() - 1)) : root_;
  std::unique_ptr<FileLock> held;
  if (Status s = fs_.LockFolder(folder, kLockWait, &held); !s.ok()) {
    return Status::CannotOpen(name).WithReason(s.code() == Status::Code::kTimedOut ? kBusyReason
                                                                                   : s.reason());
  }
  *lock = std::make_unique<Lock>(std::move(held));
  return Status::Ok();
}

Status KnowledgeFolder::RemoveLeftoverTemporaries() {
  const std::string folder = Resolve(kFolderName);
  std::unique_ptr<FileLock> held;
  if (Status s = fs_.LockFolder(folder, kLockWait, &held); !s.ok()) {
    return s.code() == Status::Code::kTimedOut ? s.WithReason(kBusyReason) : s;
  }
  std::vector<std::string> names;
  if (Status s = fs_.ListFolder(folder, &names); !s.ok()) return s;
  Status result;
  for (const std::string& name : names) {
    if (!IsSaveTemporaryName(name)) continue;
    if (Status s = fs_.RemoveFile(folder + "/" + name); !s.ok() && result.ok()) result = s;
  }
  return result;
}

bool KnowledgeFolder::HoldsPath(const std::string& path) const {
  const size_t slash = path.rfind('/');
  // The folder part as written; "" for a name alone, "/" for the top.
  const std::string folder_part = slash == std::string::npos ? "" : path.substr(0, slash);
  const bool absolute = path.starts_with('/');
  FileStat knowledge, holder;
  if (!fs_.Stat(Resolve(kFolderName), &knowledge).ok()) return false;
  // The exact spelling first, as Resolve prefers it; then any letter case.
  const std::string exact = folder_part.empty() ? (absolute ? "/" : ".") : folder_part;
  if (fs_.Stat(exact, &holder).ok()) return holder.identity.SameFileAs(knowledge.identity);
  const std::string resolved = ResolveFrom(absolute ? "" : ".", folder_part);
  return fs_.Stat(resolved.empty() ? "/" : resolved, &holder).ok() &&
         holder.identity.SameFileAs(knowledge.identity);
}

}  // namespace sobesednik
