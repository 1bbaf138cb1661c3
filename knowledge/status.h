// Status: the result of an operation that can fail, passed between modules
// instead of exceptions.
//
// An OK status carries nothing. A failed one carries a code and the message
// the user is shown, in CP1251 ("Cannot open file Base\X.Dat"). Low-level file
// errors carry the system's reason in `message` until the knowledge folder
// turns them into the program's own wording.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace sobesednik {

class [[nodiscard]] Status {
 public:
  enum class Code { kOk, kCannotOpen, kCannotCreate, kIoError };

  Status() = default;

  static Status Ok() { return Status(); }
  // "Cannot open file " followed by `name` as the program spells it.
  static Status CannotOpen(std::string_view name) {
    return Status(Code::kCannotOpen, "Cannot open file " + std::string(name));
  }
  // "Cannot create file " followed by `name` as the program spells it.
  static Status CannotCreate(std::string_view name) {
    return Status(Code::kCannotCreate, "Cannot create file " + std::string(name));
  }
  // A failure of the operating system, with its reason.
  static Status IoError(std::string reason) { return Status(Code::kIoError, std::move(reason)); }

  bool ok() const { return code_ == Code::kOk; }
  Code code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  Code code_ = Code::kOk;
  std::string message_;
};

}  // namespace sobesednik
