// FileSystem: the one door through which the program reaches the operating
// system's files.
//
// The knowledge folder, the dialogue log and the exchange file are all read
// and written through this interface, so tests can put a fault-injecting fake
// in its place. Paths are the system's own (UTF-8 bytes, "/" between folders).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/file_bytes.h"
#include "knowledge/status.h"

namespace sobesednik {

// A held cross-process lock; destroying it releases the lock.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// What tells one version of a file from another without reading it: the
// file's device and inode, its size, and the times of its last change of
// content (mtime) and of any change at all (ctime: content, mode, owner,
// links), in nanoseconds. An atomic save renames a new file into place, so its
// inode changes; an edit in place changes the times, and a change of mode the
// ctime. Equal identities are taken to mean equal contents.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Reads the whole file into *contents. On failure returns an IoError with
  // the system's reason and leaves *contents unspecified.
  virtual Status ReadFile(const std::string& path, FileBytes* contents) = 0;

  // The same into a string: one copy more, for small files.
  Status ReadFile(const std::string& path, std::string* contents) {
    FileBytes bytes;
    Status s = ReadFile(path, &bytes);
    if (s.ok()) contents->assign(bytes.view());
    return s;
  }

  // The identity of the file at `path` now (following symbolic links, as a
  // read does). On failure (no such file, no access) returns an IoError and
  // leaves *identity unspecified.
  virtual Status Stat(const std::string& path, FileIdentity* identity) = 0;

  // Replaces the file with `contents` so that a reader, a crash or a kill at
  // any moment sees either the old file or the new one, never a torn or empty
  // one: the bytes go to a temporary file beside it, are synced to disk and
  // renamed over it, and the folder is synced. On failure returns an IoError,
  // the old file is left as it was and no temporary file is left behind.
  virtual Status WriteFileAtomically(const std::string& path, std::string_view contents) = 0;

  // The names of the entries of a folder, "." and ".." left out. On failure
  // returns an IoError and leaves *names empty.
  virtual Status ListFolder(const std::string& path, std::vector<std::string>* names) = 0;

  // Takes an exclusive lock on an existing folder, shared with every process
  // of the machine that locks the same folder. Waits up to `timeout` while
  // another holder has it. On failure (no such folder, or the wait ran out)
  // returns an IoError and leaves *lock null.
  virtual Status LockFolder(const std::string& path, std::chrono::milliseconds timeout,
                            std::unique_ptr<FileLock>* lock) = 0;
};

// The operating system's file system. Lives as long as the program.
FileSystem& DefaultFileSystem();

}  // namespace sobesednik
