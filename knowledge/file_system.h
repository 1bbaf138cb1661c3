// FileSystem: the one door through which the program reaches the operating
// system's files.
//
// The knowledge folder, the dialogue log and the exchange file are all read
// and written through this interface, so tests can put a fault-injecting fake
// in its place. Paths are the system's own (UTF-8 bytes, "/" between folders).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/status.h"
#include "knowledge/steady_clock.h"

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

  // Takes an exclusive lock on an existing folder, shared with every process
  // of the machine that locks the same folder. Waits up to `timeout` while
  // another holder has it, trying again every few milliseconds. On failure (no such folder, or the
  // wait ran out) returns an IoError and leaves *lock null.
  virtual Status LockFolder(const std::string& path, std::chrono::milliseconds timeout,
                            std::unique_ptr<FileLock>* lock) = 0;

  // Creates a folder whose parent exists. Succeeds when a folder of that name
  // exists already. On failure (no parent, no right to write, a file of that
  // name) returns an IoError.
  virtual Status CreateFolder(const std::string& path) = 0;

  // Gives a file or folder the name `to`, which nothing may have yet. On
  // failure (no `from`, `to` taken, another file system) returns an IoError
  // and leaves both names as they were.
  virtual Status Rename(const std::string& from, const std::string& to) = 0;
};

// The operating system's file system, its lock waits on the system's steady
// clock. Lives as long as the program.
FileSystem& DefaultFileSystem();

// The operating system's file system with the lock's wait timed and slept on
// `clock`, which must outlive it. Cannot fail.
std::unique_ptr<FileSystem> NewPosixFileSystem(SteadyClock& clock);

}  // namespace sobesednik
