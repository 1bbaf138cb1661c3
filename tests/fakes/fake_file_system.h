// FakeFileSystem: an in-memory file system whose reads, writes and locks can
// be made to fail, for tests of everything that reaches files.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "knowledge/file_system.h"

namespace sobesednik {

class FakeFileSystem final : public FileSystem {
 public:
  // Files by path ("root/Base/W2.Dat"); every folder above a file exists.
  std::map<std::string, std::string> files;
  // Folders that exist although they hold no file.
  std::set<std::string> folders;
  // Paths whose reads or writes fail; folders whose lock cannot be had.
  std::set<std::string> unreadable, unwritable, unlockable;
  // Paths read and written, in order; renames asked for, in order.
  std::vector<std::string> reads, writes;
  std::vector<std::pair<std::string, std::string>> renames;
  // Folders locked right now.
  std::set<std::string> locked;

  Status ReadFile(const std::string& path, std::string* contents) override {
    reads.push_back(path);
    auto it = files.find(path);
    if (it == files.end() || unreadable.count(path) != 0)
      return Status::IoError("cannot read " + path);
    *contents = it->second;
    return Status::Ok();
  }

  Status WriteFileAtomically(const std::string& path, std::string_view contents) override {
    writes.push_back(path);
    const size_t slash = path.rfind('/');
    if (unwritable.count(path) != 0 ||
        (slash != std::string::npos && !FolderExists(path.substr(0, slash)))) {
      return Status::IoError("cannot write " + path);
    }
    files[path] = std::string(contents);
    return Status::Ok();
  }

  Status ListFolder(const std::string& path, std::vector<std::string>* names) override {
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

  Status FileSize(const std::string& path, uint64_t* size) override {
    auto it = files.find(path);
    if (it == files.end()) return Status::IoError("no file " + path);
    *size = it->second.size();
    return Status::Ok();
  }

  // Fails when `from` is missing, `to` exists, or either is unwritable.
  Status RenameNew(const std::string& from, const std::string& to) override {
    renames.emplace_back(from, to);
    auto it = files.find(from);
    if (it == files.end() || files.count(to) != 0 || unwritable.count(from) != 0 ||
        unwritable.count(to) != 0) {
      return Status::IoError("cannot rename " + from + " to " + to);
    }
    std::string contents = std::move(it->second);
    files.erase(it);
    files[to] = std::move(contents);
    return Status::Ok();
  }

  Status LockFolder(const std::string& path, std::chrono::milliseconds,
                    std::unique_ptr<FileLock>* lock) override {
    if (unlockable.count(path) != 0 || !FolderExists(path) || locked.count(path) != 0) {
      return Status::IoError("cannot lock " + path);
    }
    locked.insert(path);
    *lock = std::make_unique<Held>(this, path);
    return Status::Ok();
  }

  bool FolderExists(const std::string& path) const {
    if (folders.count(path) != 0) return true;
    const std::string prefix = path + "/";
    for (const auto& [p, _] : files) {
      if (p.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  }

 private:
  class Held final : public FileLock {
   public:
    Held(FakeFileSystem* fs, std::string path) : fs_(fs), path_(std::move(path)) {}
    ~Held() override { fs_->locked.erase(path_); }

   private:
    FakeFileSystem* fs_;
    std::string path_;
  };
};

}  // namespace sobesednik
