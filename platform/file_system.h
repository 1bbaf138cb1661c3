// FileSystem: the one door through which the program reaches the operating
// system's files.
//
// The knowledge folder, the dialogue log and the exchange file are all read
// and written through this interface, so tests can put a fault-injecting fake
// in its place. Paths are the system's own (UTF-8 bytes, "/" between folders).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/status.h"
#include "platform/steady_clock.h"

namespace sobesednik {

// What a read accepts. Whatever it refuses fails with a reason, and no read
// ever blocks on what is not a regular file (a FIFO, a device).
struct ReadLimits {
  // A file larger than this is refused ("larger than ..."), whether it was
  // so when opened or grew so while being read.
  uint64_t max_size = 0;
  // The same bound in words, for the reason: "512 MiB".
  const char* max_size_text = "";
  // Read no further than the size the file had when it was opened, so a file
  // that keeps growing is not read forever.
  bool stop_at_size_at_open = false;
  // Whether a symbolic link as the path's last part is followed; when not, it
  // is refused ("a symbolic link").
  bool follow_last_link = true;
};

// A knowledge file: up to 512 MiB, read to its end, links followed.
inline constexpr ReadLimits kKnowledgeFileLimits{512ull << 20, "512 MiB", false, true};

// Whether `name` (a name in a folder, no separator) is the name of a
// temporary file that a save of ReplaceFileBytes makes beside its target:
// "<target>.tmp.<12 random letters and digits>", or the numbered form
// "<target>.tmp.<pid>.<n>".
bool IsSaveTemporaryName(std::string_view name);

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

  // Whether both name one file or folder, whatever its version.
  bool SameFileAs(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// What a path reaches.
enum class FileKind { kRegular, kFolder, kOther };

// What Stat tells of a path: its kind and its identity, whose size is the
// file's size in bytes, both of what the path reaches, and whether the
// path's last part is a symbolic link. A link that reaches nothing is of the
// kind kOther, with the identity of the link itself.
struct FileStat {
  FileKind kind = FileKind::kOther;
  FileIdentity identity;
  bool symbolic_link = false;

  uint64_t size() const { return identity.size; }
};

// The bytes of a file to save, handed over piece by piece, so that a large
// document never has to be whole in memory.
class ContentSource {
 public:
  virtual ~ContentSource() = default;
  // The next piece of the bytes; empty once all have been given. A piece
  // stays valid until the next call. Cannot fail.
  virtual std::string_view Next() = 0;
  // Asked once the last piece has been given: Ok when the pieces were all
  // the bytes, or, for a source that takes them from elsewhere (another
  // file) and could not take them all, that failure with its reason. A save
  // from a source that failed is abandoned and fails so: the old file stays
  // as it was. This version never fails.
  virtual Status Failure() const { return Status::Ok(); }
};

// A file open for reading from its start, read a piece at a time into the
// caller's buffer (FileSystem::OpenToRead). Destroying it closes the file.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // Reads the file's next bytes into `buffer`, filling it unless the file ends
  // first, and sets *got to their number: less than the buffer's size only at
  // the end of the file, 0 once all has been read. On failure (the disk
  // fails, the file grows past the limits it was opened with) returns an
  // IoError with the reason and sets *got to 0.
  virtual Status Read(std::span<char> buffer, size_t* got) = 0;
  // The file's size when it was opened: what the reads will give unless the
  // file grows or shrinks meanwhile. Cannot fail.
  virtual uint64_t SizeAtOpen() const = 0;

  // Reads the rest of the file 64 KiB at a time into one buffer that serves
  // every piece, handing each piece to `take` in order until it returns
  // false: the pieces together are the file from where the reads stood.
  // `take` may change the bytes of its piece. On failure returns the failing
  // Read's IoError; the pieces handed before it were read.
  Status ForEachPiece(const std::function<bool(std::span<char>)>& take);
};

// One file of a save of several: where it goes and the bytes it gets.
struct FileToSave {
  std::string path;
  ContentSource* source = nullptr;
};

// The files the program reads and writes. A file is read whole (ReadFile) or
// a piece at a time (OpenToRead), and saved from bytes in memory
// (ReplaceFileBytes), from bytes given piece by piece (ReplaceFileFrom), or
// with others in one go (ReplaceFiles). Calls may come from several threads
// at once.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Reads the file into *contents within `limits`: only a regular file,
  // opened without waiting. On failure (no such file, no right to read, not
  // a regular file, a symbolic link `limits` refuses, larger than allowed)
  // returns an IoError with the reason and leaves *contents unspecified.
  virtual Status ReadFile(const std::string& path, const ReadLimits& limits,
                          FileBytes* contents) = 0;

  // Opens the file for reading as ReadFile reads it, within `limits` (a
  // regular file only, opened without waiting), for the caller to read it
  // from its start a piece at a time with *reader, so that however large the
  // file is it takes no more memory than the caller's buffer. On failure
  // returns an IoError as ReadFile does and leaves *reader null. This
  // version reads the whole file with ReadFile at once and hands it over
  // from memory; the operating system's file system reads the open file as
  // it is asked.
  virtual Status OpenToRead(const std::string& path, const ReadLimits& limits,
                            std::unique_ptr<FileReader>* reader);

  // The kind and identity of what `path` reaches now, symbolic links
  // followed as a read follows them, and whether its last part is a link
  // (see FileStat). On failure (nothing there, no right to look) returns an
  // IoError with the reason and leaves *stat unspecified.
  virtual Status Stat(const std::string& path, FileStat* stat) = 0;

  // Replaces the file with `contents` so that a reader, a crash or a kill at
  // any moment sees either the old file or the new one, never a torn or empty
  // one: the bytes go to a temporary file beside it, are synced to disk and
  // renamed over it, and the folder is synced. The temporary file has a
  // random name (see IsSaveTemporaryName) that no other file had. The new
  // file keeps the old one's permission bits and, where the system allows,
  // its owner. An old file without any write bit in its mode is read-only and
  // is not replaced, whoever runs the program; nor is a FIFO or a device
  // (looked for right before the rename: "not a regular file") or a folder.
  // A symbolic link is replaced itself. On failure returns an IoError
  // with the reason, the old file is left as it was and no temporary file is
  // left behind.
  virtual Status ReplaceFileBytes(const std::string& path, std::string_view contents) = 0;

  // The same with the bytes `source` gives, taken to its end; when the
  // source fails (ContentSource::Failure), nothing is replaced and its
  // failure is returned. This version
  // gathers them and calls ReplaceFileBytes; the operating system's file
  // system writes each piece as it comes. Fails as ReplaceFileBytes does.
  virtual Status ReplaceFileFrom(const std::string& path, ContentSource& source) {
    FileBytes bytes;
    for (std::string_view piece = source.Next(); !piece.empty(); piece = source.Next()) {
      bytes.Append(piece);
    }
    if (Status s = source.Failure(); !s.ok()) return s;
    return ReplaceFileBytes(path, bytes.view());
  }

  // Saves `files` in their order, each as ReplaceFileFrom saves one.
  // This version saves them one after the other; the operating system's file
  // system lets the disk take one file while the next is being written, and
  // syncs the folder once at the end. Sets *saved to the number of files
  // saved. On failure returns the failure of the first file that failed:
  // that file and every one after it keep their old content, the files
  // before it stay saved, and no temporary file is left behind.
  virtual Status ReplaceFiles(std::span<const FileToSave> files, size_t* saved) {
    *saved = 0;
    for (const FileToSave& file : files) {
      if (Status s = ReplaceFileFrom(file.path, *file.source); !s.ok()) return s;
      ++*saved;
    }
    return Status::Ok();
  }

  // The names of the entries of a folder, "." and ".." left out. On failure
  // returns an IoError and leaves *names empty.
  virtual Status ListFolder(const std::string& path, std::vector<std::string>* names) = 0;

  // Removes the file `path` (a link itself, not what it points to). On
  // failure returns an IoError with the reason.
  virtual Status RemoveFile(const std::string& path) = 0;

  // Removes the empty folder `path`. On failure (no such folder, not empty,
  // not a folder, no right) returns an IoError with the reason.
  virtual Status RemoveFolder(const std::string& path) = 0;

  // Takes an exclusive lock on an existing folder, shared with every process
  // of the machine that locks the same folder. Waits up to `timeout` while
  // another holder has it, trying again every few milliseconds. On failure returns an IoError
  // (no such folder) or, when another holder kept it past the wait, a TimedOut status, and leaves
  // *lock null.
  virtual Status LockFolder(const std::string& path, std::chrono::milliseconds timeout,
                            std::unique_ptr<FileLock>* lock) = 0;

  // Creates a folder whose parent exists. Succeeds when a folder of that name
  // exists already. On failure (no parent, no right to write, a file of that
  // name) returns an IoError.
  virtual Status CreateFolder(const std::string& path) = 0;

  // Gives a file or folder the name `to`, which nothing may have yet: an
  // existing file or folder at `to` is never replaced, however another
  // program races for the name. The folder of `to` is synced afterwards. On
  // failure (no `from`, `to` taken, another file system, no right) returns
  // an IoError with the reason and leaves both names as they were.
  virtual Status Rename(const std::string& from, const std::string& to) = 0;
};

// A file system that hands every call to another, for one that watches or
// changes a few calls and leaves the rest alone: it overrides those. Fails as
// the other does.
class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& inner) : inner_(inner) {}

  Status ReadFile(const std::string& path, const ReadLimits& limits, FileBytes* contents) override {
    return inner_.ReadFile(path, limits, contents);
  }
  Status OpenToRead(const std::string& path, const ReadLimits& limits,
                    std::unique_ptr<FileReader>* reader) override {
    return inner_.OpenToRead(path, limits, reader);
  }
  Status Stat(const std::string& path, FileStat* stat) override { return inner_.Stat(path, stat); }
  Status ReplaceFileBytes(const std::string& path, std::string_view contents) override {
    return inner_.ReplaceFileBytes(path, contents);
  }
  Status ReplaceFileFrom(const std::string& path, ContentSource& source) override {
    return inner_.ReplaceFileFrom(path, source);
  }
  Status ReplaceFiles(std::span<const FileToSave> files, size_t* saved) override {
    return inner_.ReplaceFiles(files, saved);
  }
  Status ListFolder(const std::string& path, std::vector<std::string>* names) override {
    return inner_.ListFolder(path, names);
  }
  Status RemoveFile(const std::string& path) override { return inner_.RemoveFile(path); }
  Status RemoveFolder(const std::string& path) override { return inner_.RemoveFolder(path); }
  Status LockFolder(const std::string& path, std::chrono::milliseconds timeout,
                    std::unique_ptr<FileLock>* lock) override {
    return inner_.LockFolder(path, timeout, lock);
  }
  Status CreateFolder(const std::string& path) override { return inner_.CreateFolder(path); }
  Status Rename(const std::string& from, const std::string& to) override {
    return inner_.Rename(from, to);
  }

 protected:
  FileSystem& inner() { return inner_; }

 private:
  FileSystem& inner_;
};

// The operating system's file system, its lock waits on the system's steady
// clock. Lives as long as the program.
FileSystem& DefaultFileSystem();

// The operating system's file system (POSIX calls on Linux, Win32 calls on
// Windows) with the lock's wait timed and slept on `clock`, which must
// outlive it. Cannot fail.
std::unique_ptr<FileSystem> NewSystemFileSystem(SteadyClock& clock);

}  // namespace sobesednik
