// The FileSystem's own version of OpenToRead, for file systems that hold
// their files in memory: the file read whole, then handed out from memory;
// and a reader's pieces handed on one after the other.
#include "platform/file_system.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace sobesednik {
namespace {

// A file's bytes read whole, handed out a piece at a time.
class BytesReader final : public FileReader {
 public:
  explicit BytesReader(FileBytes bytes) : bytes_(std::move(bytes)) {}

  Status Read(std::span<char> buffer, size_t* got) override {
    *got = std::min(buffer.size(), bytes_.size() - at_);
    if (*got > 0) std::memcpy(buffer.data(), bytes_.data() + at_, *got);
    at_ += *got;
    return Status::Ok();
  }

  uint64_t SizeAtOpen() const override { return bytes_.size(); }

 private:
  FileBytes bytes_;
  size_t at_ = 0;
};

}  // namespace

Status FileSystem::OpenToRead(const std::string& path, const ReadLimits& limits,
                              std::unique_ptr<FileReader>* reader) {
  reader->reset();
  FileBytes bytes;
  if (Status s = ReadFile(path, limits, &bytes); !s.ok()) return s;
  *reader = std::make_unique<BytesReader>(std::move(bytes));
  return Status::Ok();
}

Status FileReader::ForEachPiece(const std::function<bool(std::span<char>)>& take) {
  // One piece's buffer, used again for every piece: a large file takes no
  // more memory than a small one.
  constexpr size_t kPiece = 64 * 1024;
  const std::unique_ptr<char[]> buffer(new char[kPiece]);
  for (;;) {
    size_t n = 0;
    if (Status s = Read({buffer.get(), kPiece}, &n); !s.ok()) return s;
    if (n == 0 || !take({buffer.get(), n})) break;
  }
  return Status::Ok();
}

}  // namespace sobesednik
