// The operating system's file system: POSIX calls behind the FileSystem
// interface.
//
// Saves go to a temporary file in the same folder, are synced and renamed over
// the target, so a crash leaves the old file or the new one. Folder locks are
// flock() locks on the folder itself; the kernel drops them when the process
// ends, however it ends.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "knowledge/file_system.h"

namespace sobesednik {
namespace {

Status Errno(const std::string& what, const std::string& path) {
  return Status::IoError(what + " " + path + ": " + std::strerror(errno));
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
  Status ReadFile(const std::string& path, std::string* contents) override {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return Errno("cannot open", path);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return Errno("cannot stat", path);
    if (!S_ISREG(st.st_mode)) return Status::IoError("not a regular file: " + path);
    // Read the size the file has now; a file that grows meanwhile is read on
    // to its new end through a small probe, never by doubling a large buffer.
    contents->resize(static_cast<size_t>(st.st_size));
    size_t filled = 0;
    char probe[4096];
    for (;;) {
      const bool room = filled < contents->size();
      char* into = room ? contents->data() + filled : probe;
      const size_t want = room ? contents->size() - filled : sizeof probe;
      const ssize_t n = ::read(fd.get(), into, want);
      if (n < 0) {
        if (errno == EINTR) continue;
        return Errno("cannot read", path);
      }
      if (n == 0) break;
      if (room) {
        filled += static_cast<size_t>(n);
      } else {
        contents->append(probe, static_cast<size_t>(n));
        filled = contents->size();
      }
    }
    contents->resize(filled);
    return Status::Ok();
  }

  Status WriteFileAtomically(const std::string& path, std::string_view contents) override {
    static std::atomic<unsigned> counter{0};
    const std::string folder = FolderOf(path);
    const std::string temp =
        path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.get() < 0) return Errno("cannot create", temp);
    Status s = WriteAll(fd.get(), contents, temp);
    if (s.ok() && ::fsync(fd.get()) != 0) s = Errno("cannot sync", temp);
    if (s.ok() && ::close(fd.release()) != 0) s = Errno("cannot close", temp);
    if (s.ok() && ::rename(temp.c_str(), path.c_str()) != 0) s = Errno("cannot rename", path);
    if (!s.ok()) {
      ::unlink(temp.c_str());
      return s;
    }
    // The rename is durable only once the folder itself is synced.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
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

  Status FileSize(const std::string& path, uint64_t* size) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return Errno("cannot stat", path);
    if (!S_ISREG(st.st_mode)) return Status::IoError("not a regular file: " + path);
    *size = static_cast<uint64_t>(st.st_size);
    return Status::Ok();
  }

  Status RenameNew(const std::string& from, const std::string& to) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS) return Errno("cannot rename", from);
      // A file system without the no-replace rename: a hard link refuses an
      // existing name just as well.
      if (::link(from.c_str(), to.c_str()) != 0) return Errno("cannot link", to);
      if (::unlink(from.c_str()) != 0) {
        const Status s = Errno("cannot unlink", from);
        ::unlink(to.c_str());
        return s;
      }
    }
    Fd dir(::open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return Status::Ok();
  }

  Status LockFolder(const std::string& path, std::chrono::milliseconds timeout,
                    std::unique_ptr<FileLock>* lock) override {
    lock->reset();
    Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return Errno("cannot open", path);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return Errno("cannot lock", path);
      if (std::chrono::steady_clock::now() >= deadline) {
        return Status::IoError("timed out waiting for the lock on " + path);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    *lock = std::make_unique<FolderLock>(fd.release());
    return Status::Ok();
  }
};

}  // namespace

FileSystem& DefaultFileSystem() {
  static PosixFileSystem* fs = new PosixFileSystem;
  return *fs;
}

}  // namespace sobesednik
