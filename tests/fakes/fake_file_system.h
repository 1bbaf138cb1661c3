// FakeFileSystem: an in-memory file system whose reads, writes and locks can
// be made to fail, for tests of everything that reaches files.
//
// Every file has an identity that changes whenever the file does: each write,
// however alike the bytes, gives a new one, and so does a test that changes
// `files` or `unreadable` directly (noticed at the next Stat, by comparing
// with what the file was when its identity was last given).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace sobesednik {

class FakeFileSystem final : public FileSystem {
 public:
  // Files by path ("root/Base/W2.Dat"); every folder above a file exists.
  std::map<std::string, std::string> files;
  // Folders that exist although they hold no file.
  std::set<std::string> folders;
  // Paths whose reads or writes fail; folders whose lock cannot be had.
  std::set<std::string> unreadable, unwritable, unlockable;
  // Paths that reach what is neither a file nor a folder (a FIFO, a device):
  // Stat says kOther, reads and saves refuse them. Paths whose last part is
  // a symbolic link: Stat says so, of the file at the path or, without one,
  // of a link to nothing.
  std::set<std::string> others, links;
  // Paths read, written and asked for their identity, in order; renames
  // asked for, in order.
  std::vector<std::string> reads, writes, stats;
  std::vector<std::pair<std::string, std::string>> renames;
  // Folders locked right now.
  std::set<std::string> locked;

  Status ReadFile(const std::string& path, const ReadLimits& limits, FileBytes* contents) override {
    const std::lock_guard guard(mutex_);
    reads.push_back(path);
    if (others.count(path) != 0) return Status::IoError("cannot use " + path, "not a regular file");
    auto it = files.find(path);
    if (it == files.end() || unreadable.count(path) != 0)
      return Status::IoError("cannot read " + path, "no such file");
    if (it->second.size() > limits.max_size) {
      return Status::IoError("too large " + path,
                             std::string("larger than ") + limits.max_size_text);
    }
    contents->Assign(it->second);
    return Status::Ok();
  }

  // Files and folders are told apart by their path, "./" in front or not. A
  // folder's identity stays; a file's changes whenever the file does.
  Status Stat(const std::string& path, FileStat* stat) override {
    const std::lock_guard guard(mutex_);
    stats.push_back(path);
    std::string_view p = path;
    while (p.starts_with("./")) p.remove_prefix(2);
    const std::string plain = files.count(path) != 0 ? path : std::string(p);
    stat->symbolic_link = links.count(plain) != 0;
    if (others.count(plain) != 0 || (stat->symbolic_link && files.count(plain) == 0)) {
      stat->kind = FileKind::kOther;
      stat->identity = {2, std::hash<std::string>()(plain), 0, 0, 0};
      return Status::Ok();
    }
    auto it = files.find(plain);
    if (it == files.end()) {
      if (!FolderExists(plain)) return Status::IoError("no file " + path, "no such file");
      stat->kind = FileKind::kFolder;
      stat->identity = {0, std::hash<std::string>()(plain), 0, 0, 0};
      return Status::Ok();
    }
    const bool readable = unreadable.count(plain) == 0;
    Version& version = versions_[plain];
    if (version.number == 0 || version.bytes != it->second || version.readable != readable) {
      version = {++last_version_, it->second, readable};
    }
    stat->kind = FileKind::kRegular;
    stat->identity = {1, version.number, it->second.size(), static_cast<int64_t>(version.number),
                      static_cast<int64_t>(version.number)};
    return Status::Ok();
  }

  Status ReplaceFileBytes(const std::string& path, std::string_view contents) override {
    const std::lock_guard guard(mutex_);
    writes.push_back(path);
    const size_t slash = path.rfind('/');
    if (unwritable.count(path) != 0 ||
        (slash != std::string::npos && !FolderExists(path.substr(0, slash)))) {
      return Status::IoError("cannot write " + path, "permission denied");
    }
    if (others.count(path) != 0) return Status::IoError("cannot use " + path, "not a regular file");
    links.erase(path);  // the rename replaces the link itself
    files[path] = std::string(contents);
    versions_[path] = {++last_version_, files[path], unreadable.count(path) == 0};
    return Status::Ok();
  }

  Status ListFolder(const std::string& path, std::vector<std::string>* names) override {
    const std::lock_guard guard(mutex_);
    names->clear();
    std::set<std::string> found;
    const std::string prefix = path + "/";
    auto collect = [&](const std::string& p) {
      if (p.compare(0, prefix.size(), prefix) != 0) return;
      const std::string rest = p.substr(prefix.size());
      found.insert(rest.substr(0, rest.find('/')));
    };
    for (const auto& [p, _] : files) collect(p);
    for (const auto& f : folders) collect(f);
    if (found.empty() && !FolderExists(path)) return Status::IoError("no folder " + path);
    names->assign(found.begin(), found.end());
    return Status::Ok();
  }

  Status RemoveFile(const std::string& path) override {
    const std::lock_guard guard(mutex_);
    if (files.erase(path) == 0) return Status::IoError("cannot remove " + path, "no such file");
    return Status::Ok();
  }

  // Fails when `path` is not a folder or holds anything.
  Status RemoveFolder(const std::string& path) override {
    const std::lock_guard guard(mutex_);
    std::vector<std::string> inside;
    if (folders.count(path) == 0 || !ListFolder(path, &inside).ok() || !inside.empty()) {
      return Status::IoError("cannot remove " + path, "not an empty folder");
    }
    folders.erase(path);
    return Status::Ok();
  }

  Status LockFolder(const std::string& path, std::chrono::milliseconds,
                    std::unique_ptr<FileLock>* lock) override {
    const std::lock_guard guard(mutex_);
    if (unlockable.count(path) != 0 || !FolderExists(path)) {
      return Status::IoError("cannot lock " + path, "no such file or directory");
    }
    if (locked.count(path) != 0) return Status::TimedOut("already locked " + path);
    locked.insert(path);
    *lock = std::make_unique<Held>(this, path);
    return Status::Ok();
  }

  Status CreateFolder(const std::string& path) override {
    const std::lock_guard guard(mutex_);
    writes.push_back(path);
    const size_t slash = path.rfind('/');
    if (unwritable.count(path) != 0 || files.count(path) != 0 ||
        (slash != std::string::npos && slash != 0 && !FolderExists(path.substr(0, slash)))) {
      return Status::IoError("cannot create folder " + path);
    }
    folders.insert(path);
    return Status::Ok();
  }

  // Fails when `from` is missing, `to` exists, or either is unwritable.
  Status Rename(const std::string& from, const std::string& to) override {
    const std::lock_guard guard(mutex_);
    writes.push_back(to);
    renames.emplace_back(from, to);
    if (unwritable.count(from) != 0 || unwritable.count(to) != 0 || files.count(to) != 0 ||
        FolderExists(to) || (files.count(from) == 0 && !FolderExists(from))) {
      return Status::IoError("cannot rename " + from + " to " + to);
    }
    // Everything at `from` or under it moves to `to`.
    const auto moved = [&](const std::string& p) -> std::optional<std::string> {
      if (p == from) return to;
      if (p.compare(0, from.size() + 1, from + "/") == 0) return to + p.substr(from.size());
      return std::nullopt;
    };
    std::map<std::string, std::string> new_files;
    for (auto& [p, bytes] : files) new_files[moved(p).value_or(p)] = std::move(bytes);
    files = std::move(new_files);
    std::set<std::string> new_folders;
    for (const auto& f : folders) new_folders.insert(moved(f).value_or(f));
    folders = std::move(new_folders);
    return Status::Ok();
  }

  bool FolderExists(const std::string& path) const {
    const std::lock_guard guard(mutex_);
    if (folders.count(path) != 0) return true;
    const std::string prefix = path + "/";
    for (const auto& [p, _] : files) {
      if (p.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  }

 private:
  // A file as it was when its identity was last given out.
  struct Version {
    uint64_t number = 0;
    std::string bytes;
    bool readable = true;
  };
  mutable std::recursive_mutex mutex_;  // a call may make another
  std::map<std::string, Version> versions_;
  uint64_t last_version_ = 0;

  class Held final : public FileLock {
   public:
    Held(FakeFileSystem* fs, std::string path) : fs_(fs), path_(std::move(path)) {}
    ~Held() override {
      const std::lock_guard guard(fs_->mutex_);
      fs_->locked.erase(path_);
    }

   private:
    FakeFileSystem* fs_;
    std::string path_;
  };
};

}  // namespace sobesednik
