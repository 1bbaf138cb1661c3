// The operating system's file system on Windows: Win32 calls behind the
// FileSystem interface, paths handed to the system in UTF-16.
//
// Files are opened sharing reading, writing and deletion, so one copy of the
// program reads while another replaces the file. Reads take only regular
// files on a disk. Saves go to a temporary file of a random name in the same
// folder, created with CREATE_NEW, flushed to disk (FlushFileBuffers) and
// moved over the target (MoveFileExW with MOVEFILE_REPLACE_EXISTING and
// MOVEFILE_WRITE_THROUGH), so a crash leaves the old file or the new one. A
// file with the read-only attribute, or a reparse point (a symbolic link, a
// junction) in the target's place, is never replaced. A folder is locked
// with LockFileEx on a hidden lock file inside it, which the system unlocks
// when the process ends, however it ends. A file's identity is its volume's
// serial number, its file index, its size and its last write and change
// times.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/save_temporary_name.h"
#include "platform/system_random.h"
#include "platform/win32_paths.h"
#include "platform/shown_path.h"
#include "platform/win32_utf16.h"

namespace sobesednik {
namespace {

// The lock file of a locked folder: hidden, empty, left in place.
constexpr wchar_t kLockFileName[] = L"\\.sobesednik-lock";

Status Failed(const std::string& what, const std::string& path, DWORD error = ::GetLastError()) {
  std::string reason = SystemErrorReason(error);
  std::string message = reason;
  if (!message.empty() && message[0] >= 'a' && message[0] <= 'z') message[0] -= 'a' - 'A';
  return Status::IoError(what + " " + ShownPath(path) + ": " + message, reason);
}

Status Refused(const std::string& path, const std::string& reason) {
  return Status::IoError("cannot use " + ShownPath(path) + ": " + reason, reason);
}

// The refusal of a path with a device name that Windows reserves, which the
// system would take for the device; Ok for any other path. Every call of
// the file system asks it first, so that its failure names the device name
// instead of the system's reason for what the device did.
Status RefuseReserved(const std::string& path) {
  const std::string name = ReservedDeviceName(path);
  return name.empty() ? Status::Ok() : Refused(path, ReservedDeviceReason(name));
}

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes the handle; false when the system reports a failure.
  bool Close() {
    if (!valid()) return true;
    return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0;
  }

 private:
  HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens what `path` names, a file or a folder, to read its attributes only;
// `follow` false opens a reparse point itself instead of what it points to.
Handle OpenToLook(const std::string& path, bool follow) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return Handle(::CreateFileW(SystemPathOf(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING, flags, nullptr));
}

int64_t Nanoseconds(LARGE_INTEGER time) { return time.QuadPart * 100; }

int64_t Nanoseconds(FILETIME time) {
  LARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = static_cast<LONG>(time.dwHighDateTime);
  return Nanoseconds(value);
}

uint64_t FileIndex(const BY_HANDLE_FILE_INFORMATION& info) {
  return (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
}

uint64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
}

// A fresh random name for a temporary file beside `path`. On failure of the
// system's random source returns an IoError.
Status TemporaryName(const std::string& path, std::string* name) {
  unsigned char bytes[kSaveTemporaryRandomBytes];
  if (!SystemRandomBytes(bytes, sizeof bytes)) {
    return Status::IoError("no random name for a temporary file of " + ShownPath(path));
  }
  *name = SaveTemporaryName(path, bytes);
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

Status WriteAll(HANDLE file, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 24));
    if (!::WriteFile(file, data.data(), chunk, &written, nullptr)) {
      return Failed("cannot write", path);
    }
    data.remove_prefix(written);
  }
  return Status::Ok();
}

// The refusal of a file larger than `limits` allows.
Status TooLarge(const std::string& path, const ReadLimits& limits) {
  return Refused(path, std::string("larger than ") + limits.max_size_text);
}

// Opens `path` for reading within `limits`: only a regular file on a disk, no
// larger than allowed. Sets *file and *size, the file's size now. On failure
// returns an IoError with the reason and leaves nothing open.
Status OpenForReading(const std::string& path, const ReadLimits& limits, Handle* file,
                      uint64_t* size) {
  // Folders open too (FILE_FLAG_BACKUP_SEMANTICS), to be refused by name.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN |
                      (limits.follow_last_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  Handle opened(::CreateFileW(SystemPathOf(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                              OPEN_EXISTING, flags, nullptr));
  if (!opened.valid()) return Failed("cannot open", path);
  if (::GetFileType(opened.get()) != FILE_TYPE_DISK) return Refused(path, "not a regular file");
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(opened.get(), &info)) return Failed("cannot stat", path);
  if (!limits.follow_last_link && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Refused(path, "a symbolic link");
  }
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return Refused(path, "not a regular file");
  }
  *size = SizeOf(info);
  if (*size > limits.max_size) return TooLarge(path, limits);
  *file = std::move(opened);
  return Status::Ok();
}

// Reads up to `want` bytes; sets *got (0 at the end). On failure returns an
// IoError.
Status ReadSome(HANDLE file, char* into, size_t want, size_t* got, const std::string& path) {
  DWORD n = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<size_t>(want, 1u << 24));
  if (!::ReadFile(file, into, chunk, &n, nullptr)) return Failed("cannot read", path);
  *got = n;
  return Status::Ok();
}

// An open file read from its start within the limits it was opened with.
class Win32FileReader final : public FileReader {
 public:
  Win32FileReader(Handle file, uint64_t size, const ReadLimits& limits, std::string path)
      : file_(std::move(file)), size_(size), limits_(limits), path_(std::move(path)) {}

  Status Read(std::span<char> buffer, size_t* got) override {
    *got = 0;
    while (*got < buffer.size()) {
      size_t want = buffer.size() - *got;
      if (limits_.stop_at_size_at_open) {
        if (given_ >= size_) break;
        want = static_cast<size_t>(std::min<uint64_t>(want, size_ - given_));
      }
      size_t n = 0;
      if (Status s = ReadSome(file_.get(), buffer.data() + *got, want, &n, path_); !s.ok()) {
        *got = 0;
        return s;
      }
      if (n == 0) break;
      given_ += n;
      if (given_ > limits_.max_size) {
        *got = 0;
        return TooLarge(path_, limits_);
      }
      *got += n;
    }
    return Status::Ok();
  }

  uint64_t SizeAtOpen() const override { return size_; }

 private:
  Handle file_;
  uint64_t size_;  // at opening
  ReadLimits limits_;
  std::string path_;
  uint64_t given_ = 0;
};

class FolderLock final : public FileLock {
 public:
  explicit FolderLock(Handle file) : file_(std::move(file)) {}
  ~FolderLock() override {
    OVERLAPPED at{};
    ::UnlockFileEx(file_.get(), 0, 1, 0, &at);
  }

 private:
  Handle file_;
};

class Win32FileSystem final : public FileSystem {
 public:
  explicit Win32FileSystem(SteadyClock& clock) : clock_(clock) {}

  Status ReadFile(const std::string& path, const ReadLimits& limits, FileBytes* contents) override {
    if (Status s = RefuseReserved(path); !s.ok()) return s;
    Handle file;
    uint64_t size = 0;
    if (Status s = OpenForReading(path, limits, &file, &size); !s.ok()) return s;
    // Read the size the file has now; unless told to stop there, a file that
    // grows meanwhile is read on to its new end through a small probe.
    contents->Clear();
    char* const data = contents->Resize(static_cast<size_t>(size));
    const size_t expected = contents->size();
    size_t filled = 0;
    char probe[4096];
    for (;;) {
      const bool space_left = filled < expected;
      if (!space_left && limits.stop_at_size_at_open) break;
      char* into = space_left ? data + filled : probe;
      const size_t want = space_left ? expected - filled : sizeof probe;
      size_t n = 0;
      if (Status s = ReadSome(file.get(), into, want, &n, path); !s.ok()) return s;
      if (n == 0) break;
      if (space_left) {
        filled += n;
      } else {
        if (contents->size() + n > limits.max_size) return TooLarge(path, limits);
        contents->Append({probe, n});
      }
    }
    // A file that shrank meanwhile ends where the reads ended.
    if (filled < expected) contents->Resize(filled);
    return Status::Ok();
  }

  Status OpenToRead(const std::string& path, const ReadLimits& limits,
                    std::unique_ptr<FileReader>* reader) override {
    if (Status s = RefuseReserved(path); !s.ok()) return s;
    reader->reset();
    Handle file;
    uint64_t size = 0;
    if (Status s = OpenForReading(path, limits, &file, &size); !s.ok()) return s;
    *reader = std::make_unique<Win32FileReader>(std::move(file), size, limits, path);
    return Status::Ok();
  }

  Status Stat(const std::string& path, FileStat* stat) override {
    if (Status s = RefuseReserved(path); !s.ok()) return s;
    const Handle file = OpenToLook(path, true);
    if (!file.valid()) return Failed("cannot stat", path);
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file.get(), &info)) return Failed("cannot stat", path);
    const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool disk_file = ::GetFileType(file.get()) == FILE_TYPE_DISK &&
                           (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
    stat->kind = folder ? FileKind::kFolder : (disk_file ? FileKind::kRegular : FileKind::kOther);
    FileIdentity& identity = stat->identity;
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = FileIndex(info);
    identity.size = folder ? 0 : SizeOf(info);
    identity.modified_ns = Nanoseconds(info.ftLastWriteTime);
    // The change time also moves with a change of attributes; a system that
    // cannot give it leaves the last write time in its place.
    FILE_BASIC_INFO basic;
    identity.changed_ns =
        ::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic)
            ? Nanoseconds(basic.ChangeTime)
            : identity.modified_ns;
    return Status::Ok();
  }

  Status ReplaceFileBytes(const std::string& path, std::string_view contents) override {
    OnePiece source(contents);
    return ReplaceFileFrom(path, source);
  }

  Status ReplaceFileFrom(const std::string& path, ContentSource& source) override {
    if (Status s = RefuseReserved(path); !s.ok()) return s;
    const std::wstring target = SystemPathOf(path);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return Status::IoError("cannot replace " + ShownPath(path) + ": a symbolic link", "a symbolic link");
      }
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Status::IoError("cannot replace " + ShownPath(path) + ": not a regular file",
                               "not a regular file");
      }
      if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return Status::IoError("cannot replace " + ShownPath(path) + ": the file is read-only",
                               "the file is read-only");
      }
    }
    std::string temp;
    Handle created;
    // A name that exists already (planted, or a rare collision) is skipped.
    for (int attempt = 0; !created.valid() && attempt < 100; ++attempt) {
      if (Status s = TemporaryName(path, &temp); !s.ok()) return s;
      created = Handle(::CreateFileW(SystemPathOf(temp).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                     nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!created.valid() && ::GetLastError() != ERROR_FILE_EXISTS) {
        return Failed("cannot create", temp);
      }
    }
    if (!created.valid()) return Failed("cannot create", temp);
    const std::wstring wide_temp = SystemPathOf(temp);
    Status s = Status::Ok();
    for (std::string_view piece = source.Next(); s.ok() && !piece.empty(); piece = source.Next()) {
      s = WriteAll(created.get(), piece, temp);
    }
    if (s.ok()) s = source.Failure();
    if (s.ok() && !::FlushFileBuffers(created.get())) s = Failed("cannot sync", temp);
    if (!created.Close() && s.ok()) s = Failed("cannot close", temp);
    if (s.ok()) s = MoveOver(wide_temp, target, path);
    if (!s.ok()) ::DeleteFileW(wide_temp.c_str());
    return s;
  }

  Status ListFolder(const std::string& path, std::vector<std::string>* names) override {
    if (Status s = RefuseReserved(path); !s.ok()) return s;
    names->clear();
    WIN32_FIND_DATAW found;
    const std::wstring pattern = SystemPathOf(path.empty() ? "." : path) + L"\\*";
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return Failed("cannot list", path);
    do {
      const std::string name = Utf8Of(found.cFileName);
      if (name != "." && name != "..") names->push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return Status::Ok();
  }

  Status RemoveFile(const std::string& path) override {
    if (Status s = RefuseReserved(path); !s.ok()) return s;
    if (!::DeleteFileW(SystemPathOf(path).c_str())) return Failed("cannot remove", path);
    return Status::Ok();
  }

  Status RemoveFolder(const std::string& path) override {
    if (Status s = RefuseReserved(path); !s.ok()) return s;
    if (!::RemoveDirectoryW(SystemPathOf(path).c_str())) return Failed("cannot remove", path);
    return Status::Ok();
  }

  Status LockFolder(const std::string& path, std::chrono::milliseconds timeout,
                    std::unique_ptr<FileLock>* lock) override {
    if (Status s = RefuseReserved(path); !s.ok()) return s;
    lock->reset();
    const DWORD attributes = ::GetFileAttributesW(SystemPathOf(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return Failed("cannot open", path);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return Failed("cannot open", path, ERROR_DIRECTORY);
    }
    // A folder itself takes no byte-range lock: its lock file does.
    Handle file(::CreateFileW((SystemPathOf(path) + kLockFileName).c_str(),
                              GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!file.valid()) return Failed("cannot lock", path);
    const std::chrono::milliseconds deadline = clock_.SteadyNow() + timeout;
    for (;;) {
      OVERLAPPED at{};
      if (::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                       &at)) {
        break;
      }
      if (::GetLastError() != ERROR_LOCK_VIOLATION) return Failed("cannot lock", path);
      if (clock_.SteadyNow() >= deadline) {
        return Status::TimedOut("timed out waiting for the lock on " + ShownPath(path));
      }
      clock_.SleepFor(std::chrono::milliseconds(2));
    }
    *lock = std::make_unique<FolderLock>(std::move(file));
    return Status::Ok();
  }

  Status CreateFolder(const std::string& path) override {
    if (Status s = RefuseReserved(path); !s.ok()) return s;
    if (::CreateDirectoryW(SystemPathOf(path).c_str(), nullptr)) return Status::Ok();
    const DWORD error = ::GetLastError();
    if (error != ERROR_ALREADY_EXISTS) return Failed("cannot create folder", path, error);
    const DWORD attributes = ::GetFileAttributesW(SystemPathOf(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return Status::IoError("cannot create folder " + ShownPath(path) + ": not a folder", "not a folder");
    }
    return Status::Ok();
  }

  Status Rename(const std::string& from, const std::string& to) override {
    if (Status s = RefuseReserved(from); !s.ok()) return s;
    if (Status s = RefuseReserved(to); !s.ok()) return s;
    // Without MOVEFILE_REPLACE_EXISTING a taken name, file or folder, is
    // refused; the move is on the disk when the call returns.
    if (!::MoveFileExW(SystemPathOf(from).c_str(), SystemPathOf(to).c_str(),
                       MOVEFILE_WRITE_THROUGH)) {
      return Failed("cannot rename " + from + " to", to);
    }
    return Status::Ok();
  }

 private:
  // Moves the flushed temporary file over the target. Windows replaces no
  // file that is open, even one opened sharing deletion: another copy
  // reading it, or another program holding it (an editor, a virus scanner),
  // is waited for up to two seconds. On failure returns an IoError and
  // leaves the target as it was.
  Status MoveOver(const std::wstring& temp, const std::wstring& target, const std::string& path) {
    constexpr int kTries = 200;
    for (int attempt = 1;; ++attempt) {
      if (::MoveFileExW(temp.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return Status::Ok();
      }
      const DWORD error = ::GetLastError();
      if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == kTries) {
        return Failed("cannot rename", path, error);
      }
      clock_.SleepFor(std::chrono::milliseconds(10));
    }
  }

  SteadyClock& clock_;
};

}  // namespace

FileSystem& DefaultFileSystem() {
  static Win32FileSystem* fs = new Win32FileSystem(SystemSteadyClock());
  return *fs;
}

std::unique_ptr<FileSystem> NewSystemFileSystem(SteadyClock& clock) {
  return std::make_unique<Win32FileSystem>(clock);
}

}  // namespace sobesednik
