// The FileSystem's own version of OpenToRead, for file systems that hold
// their files in memory: the file read whole, then handed out from memory.
#include "knowledge/file_system.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace sobesednik {
namespace {

// A file's bytes read whole, handed out a piece at a time.
class BytesReader final : public FileReader {
 public:
  explicit BytesReader(FileBytes bytes) : bytes_(std::move(bytes)) {}

  Status Read(std::span<char> room, size_t* got) override {
    *got = std::min(room.size(), bytes_.size() - at_);
    if (*got > 0) std::memcpy(room.data(), bytes_.data() + at_, *got);
    at_ += *got;
    return Status::Ok();
  }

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

}  // namespace sobesednik
