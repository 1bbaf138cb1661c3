// FailingReaders: a file system whose open files fail part-way, as a failing
// disk or a file cut meanwhile by another program would.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "platform/file_system.h"

namespace sobesednik {

// Every file opened with OpenToRead, after the first `good_opens`, gives its
// first `good_reads` reads as the file system under it gives them; every
// read after them fails with the reason "input/output error". The first
// `good_opens` files opened read as the file system under them does. Every
// other call is handed on.
class FailingReaders final : public FileSystemWrapper {
 public:
  FailingReaders(FileSystem& inner, int good_reads, int good_opens = 0)
      : FileSystemWrapper(inner), good_reads_(good_reads), good_opens_(good_opens) {}

  Status OpenToRead(const std::string& path, const ReadLimits& limits,
                    std::unique_ptr<FileReader>* reader) override {
    if (good_opens_ > 0) {
      --good_opens_;
      return inner().OpenToRead(path, limits, reader);
    }
    std::unique_ptr<FileReader> inner_reader;
    if (Status s = inner().OpenToRead(path, limits, &inner_reader); !s.ok()) return s;
    *reader = std::make_unique<Failing>(std::move(inner_reader), good_reads_);
    return Status::Ok();
  }

 private:
  class Failing final : public FileReader {
   public:
    Failing(std::unique_ptr<FileReader> inner, int good_reads)
        : inner_(std::move(inner)), left_(good_reads) {}
    Status Read(std::span<char> buffer, size_t* got) override {
      if (left_-- > 0) return inner_->Read(buffer, got);
      *got = 0;
      return Status::IoError("cannot read", "input/output error");
    }
    uint64_t SizeAtOpen() const override { return inner_->SizeAtOpen(); }

   private:
    std::unique_ptr<FileReader> inner_;
    int left_;
  };

  int good_reads_;
  int good_opens_;
};

}  // namespace sobesednik
