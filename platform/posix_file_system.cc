// The operating system's file system: POSIX calls behind the FileSystem
// interface.
//
// Reads open without waiting and take only regular files, so a FIFO or a
// device in a file's place fails instead of hanging. Saves go to a temporary
// file of a random name in the same folder, created exclusively, are synced
// and renamed over the target, so a crash leaves the old file or the new one;
// the new file takes the old one's mode and owner. A save of several files
// syncs and renames each in turn and syncs their folder once.
// Folder locks are flock() locks on the folder itself; the kernel drops them
// when the process ends, however it ends.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/memory_advice.h"
#include "platform/save_temporary_name.h"
#include "platform/system_reason.h"

namespace sobesednik {
namespace {

// The system's reason for `error`, as a phrase: "permission denied".
std::string ReasonOf(int error) { return SystemReason(error); }

Status Errno(const std::string& what, const std::string& path) {
  const int error = errno;
  return Status::IoError(what + " " + path + ": " + std::strerror(error), ReasonOf(error));
}

Status Refused(const std::string& path, const std::string& reason) {
  return Status::IoError("cannot use " + path + ": " + reason, reason);
}

// A fresh random name for a temporary file beside `path`. On failure of the
// system's random source returns an IoError.
Status TemporaryName(const std::string& path, std::string* name) {
  unsigned char bytes[kSaveTemporaryRandomBytes];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errno("no random name for a temporary file of", path);
    }
    got += static_cast<size_t>(n);
  }
  *name = SaveTemporaryName(path, bytes);
  return Status::Ok();
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

Status WriteAll(int fd, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errno("cannot write", path);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return Status::Ok();
}

// Bytes that are whole in memory already, as one piece.
class OnePiece : public ContentSource {
 public:
  explicit OnePiece(std::string_view bytes) : bytes_(bytes) {}
  std::string_view Next() override { return std::exchange(bytes_, std::string_view()); }

 private:
  std::string_view bytes_;
};

// Gives the temporary file `fd` the owner and the mode of the file it will
// replace. A user who may not give a file away keeps it as their own.
Status KeepModeAndOwner(int fd, const struct stat& old, const std::string& temp) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return Errno("cannot stat", temp);
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
    return Errno("cannot change the owner of", temp);
  }
  // After fchown, which may clear the set-user-ID and set-group-ID bits.
  if (::fchmod(fd, old.st_mode & 07777) != 0) return Errno("cannot change the mode of", temp);
  return Status::Ok();
}

// A temporary file beside `path` that holds its new bytes in full, written
// but not yet synced, and still open.
struct Written {
  std::string path;
  std::string temp;
  int fd = -1;
};

// Removes a written temporary file that will not be renamed.
void Discard(Written& written) {
  ::close(std::exchange(written.fd, -1));
  ::unlink(written.temp.c_str());
}

// Creates the temporary file for `path`, exclusively and with a random name,
// and writes the bytes of `source` into it. The new file gets the old one's
// mode and owner; an old file with no write bit is read-only and is not
// replaced. On failure returns an IoError and leaves no temporary file.
Status WriteTemporary(const std::string& path, ContentSource& source, Written* written) {
  // The old file's mode and owner pass to the new one; a file with no write
  // bit is read-only, even to a user whom the system would let write it.
  struct stat old;
  const bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (replacing && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return Status::IoError("cannot replace " + path + ": the file is read-only",
                           "the file is read-only");
  }
  // Created no more open than the old file, so its bytes are never readable
  // by more users than before, not even for a moment.
  const mode_t create_mode = replacing ? (old.st_mode & 0777) : 0644;
  std::string temp;
  int created = -1;
  // A name that exists already (planted, or a rare collision) is skipped.
  for (int attempt = 0; created < 0 && attempt < 100; ++attempt) {
    if (Status s = TemporaryName(path, &temp); !s.ok()) return s;
    created =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, create_mode);
    if (created < 0 && errno != EEXIST) return Errno("cannot create", temp);
  }
  if (created < 0) return Errno("cannot create", temp);
  *written = Written{path, std::move(temp), created};
  Status s = replacing ? KeepModeAndOwner(created, old, written->temp) : Status::Ok();
  // The disk is set to work on what is written every few megabytes, while
  // the rest is still being made, so the sync at the end finds little left.
  constexpr off_t kWriteBack = off_t{8} << 20;
  off_t given = 0, handed = 0;
  for (std::string_view piece = s.ok() ? source.Next() : std::string_view();
       s.ok() && !piece.empty(); piece = source.Next()) {
    s = WriteAll(created, piece, written->temp);
    given += static_cast<off_t>(piece.size());
    if (s.ok() && given - handed >= kWriteBack) {
      static_cast<void>(::sync_file_range(created, handed, given - handed, SYNC_FILE_RANGE_WRITE));
      handed = given;
    }
  }
  if (s.ok()) s = source.Failure();
  if (!s.ok()) Discard(*written);
  return s;
}

// Syncs a written temporary file to disk, closes it and renames it over its
// target. On failure returns an IoError, removes the temporary file and
// leaves the target as it was.
Status Commit(Written& written) {
  Status s = Status::Ok();
  if (::fsync(written.fd) != 0) s = Errno("cannot sync", written.temp);
  if (s.ok() && ::close(std::exchange(written.fd, -1)) != 0)
    s = Errno("cannot close", written.temp);
  // Whatever took the target's place while the bytes were written: a file
  // never replaces a FIFO or a device (a rename over a folder fails of
  // itself; a link is replaced itself, never what it points at).
  struct stat target;
  if (s.ok() && ::lstat(written.path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) &&
      !S_ISLNK(target.st_mode) && !S_ISDIR(target.st_mode)) {
    s = Refused(written.path, "not a regular file");
  }
  if (s.ok() && ::rename(written.temp.c_str(), written.path.c_str()) != 0) {
    s = Errno("cannot rename", written.path);
  }
  if (!s.ok()) {
    if (written.fd >= 0) ::close(std::exchange(written.fd, -1));
    ::unlink(written.temp.c_str());
  }
  return s;
}

// Makes the renames into `folder` durable. A folder that cannot be opened is
// left alone: the renames stand, only their durability is the system's.
void SyncFolder(const std::string& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

// The refusal of a file larger than `limits` allows.
Status TooLarge(const std::string& path, const ReadLimits& limits) {
  return Refused(path, std::string("larger than ") + limits.max_size_text);
}

// Opens `path` for reading within `limits` without waiting: only a regular
// file no larger than allowed. Sets *fd (for the caller to close) and *size,
// the file's size now. On failure returns an IoError with the reason and
// leaves nothing open.
Status OpenForReading(const std::string& path, const ReadLimits& limits, int* fd, uint64_t* size) {
  // Without O_NONBLOCK opening a FIFO waits for a writer that may never come.
  const int flags =
      O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (limits.follow_last_link ? 0 : O_NOFOLLOW);
  Fd opened(::open(path.c_str(), flags));
  if (opened.get() < 0) {
    struct stat link;
    if (errno == ELOOP && !limits.follow_last_link && ::lstat(path.c_str(), &link) == 0 &&
        S_ISLNK(link.st_mode)) {
      return Refused(path, "a symbolic link");
    }
    return Errno("cannot open", path);
  }
  struct stat st;
  if (::fstat(opened.get(), &st) != 0) return Errno("cannot stat", path);
  if (!S_ISREG(st.st_mode)) return Refused(path, "not a regular file");
  *size = static_cast<uint64_t>(st.st_size);
  if (*size > limits.max_size) return TooLarge(path, limits);
  *fd = opened.release();
  return Status::Ok();
}

// An open file read from its start within the limits it was opened with.
class PosixFileReader final : public FileReader {
 public:
  PosixFileReader(int fd, uint64_t size, const ReadLimits& limits, std::string path)
      : fd_(fd), size_(size), limits_(limits), path_(std::move(path)) {}

  Status Read(std::span<char> buffer, size_t* got) override {
    *got = 0;
    while (*got < buffer.size()) {
      size_t want = buffer.size() - *got;
      if (limits_.stop_at_size_at_open) {
        if (given_ >= size_) break;
        want = static_cast<size_t>(std::min<uint64_t>(want, size_ - given_));
      }
      const ssize_t n = ::read(fd_.get(), buffer.data() + *got, want);
      if (n < 0) {
        if (errno == EINTR) continue;
        const Status failed = Errno("cannot read", path_);
        *got = 0;
        return failed;
      }
      if (n == 0) break;
      given_ += static_cast<uint64_t>(n);
      if (given_ > limits_.max_size) {
        *got = 0;
        return TooLarge(path_, limits_);
      }
      *got += static_cast<size_t>(n);
    }
    return Status::Ok();
  }

  uint64_t SizeAtOpen() const override { return size_; }

 private:
  Fd fd_;
  uint64_t size_;  // at opening
  ReadLimits limits_;
  std::string path_;
  uint64_t given_ = 0;
};

class FolderLock final : public FileLock {
 public:
  explicit FolderLock(int fd) : fd_(fd) {}
  ~FolderLock() override {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }

 private:
  int fd_;
};

class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(SteadyClock& clock) : clock_(clock) {}

  Status ReadFile(const std::string& path, const ReadLimits& limits, FileBytes* contents) override {
    int opened = -1;
    uint64_t size = 0;
    if (Status s = OpenForReading(path, limits, &opened, &size); !s.ok()) return s;
    Fd fd(opened);
    // Read the size the file has now, into memory that nothing writes first;
    // unless told to stop there, a file that grows meanwhile is read on to its
    // new end through a small probe, never by doubling a large buffer.
    contents->Clear();  // nothing of the old content is worth copying on growth
    // The memory is written once by the read; in huge pages it costs a fault
    // for every 2 MiB, not every 4 KiB.
    char* const data = contents->Resize(static_cast<size_t>(size));
    AdviseHugePages(data, static_cast<size_t>(size));
    const size_t expected = contents->size();
    size_t filled = 0;
    char probe[4096];
    for (;;) {
      const bool space_left = filled < expected;
      if (!space_left && limits.stop_at_size_at_open) break;
      char* into = space_left ? data + filled : probe;
      const size_t want = space_left ? expected - filled : sizeof probe;
      const ssize_t n = ::read(fd.get(), into, want);
      if (n < 0) {
        if (errno == EINTR) continue;
        return Errno("cannot read", path);
      }
      if (n == 0) break;
      if (space_left) {
        filled += static_cast<size_t>(n);
      } else {
        if (contents->size() + static_cast<size_t>(n) > limits.max_size) {
          return TooLarge(path, limits);
        }
        contents->Append({probe, static_cast<size_t>(n)});
      }
    }
    // A file that shrank meanwhile ends where the reads ended.
    if (filled < expected) contents->Resize(filled);
    return Status::Ok();
  }

  Status OpenToRead(const std::string& path, const ReadLimits& limits,
                    std::unique_ptr<FileReader>* reader) override {
    reader->reset();
    int opened = -1;
    uint64_t size = 0;
    if (Status s = OpenForReading(path, limits, &opened, &size); !s.ok()) return s;
    *reader = std::make_unique<PosixFileReader>(opened, size, limits, path);
    return Status::Ok();
  }

  Status Stat(const std::string& path, FileStat* stat) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return Errno("cannot stat", path);
    stat->symbolic_link = S_ISLNK(st.st_mode);
    if (stat->symbolic_link && ::stat(path.c_str(), &st) != 0) {
      // A link to nothing is told as the link itself.
      if ((errno != ENOENT && errno != ELOOP) || ::lstat(path.c_str(), &st) != 0) {
        return Errno("cannot stat", path);
      }
    }
    constexpr int64_t kNs = 1'000'000'000;
    stat->kind = S_ISREG(st.st_mode)   ? FileKind::kRegular
                 : S_ISDIR(st.st_mode) ? FileKind::kFolder
                                       : FileKind::kOther;
    FileIdentity* identity = &stat->identity;
    identity->device = static_cast<uint64_t>(st.st_dev);
    identity->inode = static_cast<uint64_t>(st.st_ino);
    identity->size = static_cast<uint64_t>(st.st_size);
    identity->modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * kNs + st.st_mtim.tv_nsec;
    identity->changed_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * kNs + st.st_ctim.tv_nsec;
    return Status::Ok();
  }

  Status ReplaceFileBytes(const std::string& path, std::string_view contents) override {
    OnePiece source(contents);
    return ReplaceFileFrom(path, source);
  }

  Status ReplaceFileFrom(const std::string& path, ContentSource& source) override {
    Written written;
    Status s = WriteTemporary(path, source, &written);
    if (s.ok()) s = Commit(written);
    if (s.ok()) SyncFolder(FolderOf(path));
    return s;
  }

  Status ReplaceFiles(std::span<const FileToSave> files, size_t* saved) override {
    *saved = 0;
    // Each file is written, synced and renamed in turn, and nothing after a
    // failure is; the renames are durable once their folders are synced,
    // each folder once at the end.
    Status s = Status::Ok();
    for (const FileToSave& file : files) {
      Written written;
      s = WriteTemporary(file.path, *file.source, &written);
      if (s.ok()) s = Commit(written);
      if (!s.ok()) break;
      ++*saved;
    }
    std::vector<std::string> folders;
    for (size_t i = 0; i < *saved; ++i) {
      std::string folder = FolderOf(files[i].path);
      if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
      SyncFolder(folder);
      folders.push_back(std::move(folder));
    }
    return s;
  }

  Status RemoveFile(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) return Errno("cannot remove", path);
    return Status::Ok();
  }

  Status RemoveFolder(const std::string& path) override {
    if (::rmdir(path.c_str()) != 0) return Errno("cannot remove", path);
    return Status::Ok();
  }

  Status ListFolder(const std::string& path, std::vector<std::string>* names) override {
    names->clear();
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return Errno("cannot list", path);
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names->emplace_back(name);
    }
    ::closedir(dir);
    return Status::Ok();
  }

  Status LockFolder(const std::string& path, std::chrono::milliseconds timeout,
                    std::unique_ptr<FileLock>* lock) override {
    lock->reset();
    Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return Errno("cannot open", path);
    const std::chrono::milliseconds deadline = clock_.SteadyNow() + timeout;
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return Errno("cannot lock", path);
      if (clock_.SteadyNow() >= deadline) {
        return Status::TimedOut("timed out waiting for the lock on " + path);
      }
      clock_.SleepFor(std::chrono::milliseconds(2));
    }
    *lock = std::make_unique<FolderLock>(fd.release());
    return Status::Ok();
  }

  Status CreateFolder(const std::string& path) override {
    if (::mkdir(path.c_str(), 0755) == 0) return Status::Ok();
    if (errno != EEXIST) return Errno("cannot create folder", path);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      return Status::IoError("not a folder: " + path);
    }
    return Status::Ok();
  }

  Status Rename(const std::string& from, const std::string& to) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS) return Errno("cannot rename " + from + " to", to);
      // A file system without the no-replace rename. A new name for a file
      // is a hard link, which refuses a taken name as well; a folder's is an
      // empty folder made first to claim the name, which rename() may then
      // replace, and only while it is still empty.
      struct stat st;
      if (::lstat(from.c_str(), &st) != 0) return Errno("cannot rename", from);
      if (S_ISDIR(st.st_mode)) {
        if (::mkdir(to.c_str(), 0700) != 0) return Errno("cannot rename " + from + " to", to);
        if (::rename(from.c_str(), to.c_str()) != 0) {
          const Status s = Errno("cannot rename " + from + " to", to);
          ::rmdir(to.c_str());
          return s;
        }
      } else {
        if (::link(from.c_str(), to.c_str()) != 0)
          return Errno("cannot rename " + from + " to", to);
        if (::unlink(from.c_str()) != 0) {
          const Status s = Errno("cannot rename", from);
          ::unlink(to.c_str());
          return s;
        }
      }
    }
    SyncFolder(FolderOf(to));
    return Status::Ok();
  }

 private:
  SteadyClock& clock_;
};

}  // namespace

FileSystem& DefaultFileSystem() {
  static PosixFileSystem* fs = new PosixFileSystem(SystemSteadyClock());
  return *fs;
}

std::unique_ptr<FileSystem> NewSystemFileSystem(SteadyClock& clock) {
  return std::make_unique<PosixFileSystem>(clock);
}

}  // namespace sobesednik
