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

#include "knowledge/status.h"

namespace sobesednik {

// A held cross-process lock; destroying it releases the lock.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Reads the whole file into *contents. On failure returns an IoError with
  // the system's reason and leaves *contents unspecified.
  virtual Status ReadFile(const std::string& path, std::string* contents) = 0;

  // Replaces the file with `contents` so that a reader, a crash or a kill at
  // any moment sees either the old file or the new one, never a torn or empty
  // one: the bytes go to a temporary file beside it, are synced to disk and
  // renamed over it, and the folder is synced. On failure returns an IoError,
  // the old file is left as it was and no temporary file is left behind.
  virtual Status WriteFileAtomically(const std::string& path, std::string_view contents) = 0;

  // The names of the entries of a folder, "." and ".." left out. On failure
  // returns an IoError and leaves *names empty.
  virtual Status ListFolder(const std::string& path, std::vector<std::string>* names) = 0;

  // The size in bytes of the regular file at `path`. On failure (no such
  // file, or not a regular file) returns an IoError and leaves *size as it was.
  virtual Status FileSize(const std::string& path, uint64_t* size) = 0;

  // Gives the file at `from` the name `to`, which must not exist: an existing
  // file is never replaced. The folder is synced afterwards. On failure (`to`
  // exists, `from` does not, or the system refuses) returns an IoError and
  // both names stay as they were.
  virtual Status RenameNew(const std::string& from, const std::string& to) = 0;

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
