// Status: the result of an operation that can fail, passed between modules
// instead of exceptions.
//
// An OK status carries nothing. A failed one carries a code, the message the
// user is shown, in CP1251 ("Cannot open file Base\X.Dat"), and may carry a
// reason: a short lower-case phrase saying why ("permission denied", "not a
// regular file"). Front ends show the reason after the message, never
// instead of it. Low-level file errors carry a full description in `message`
// and the system's reason in `reason` until the knowledge folder turns them
// into the program's own wording.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace sobesednik {

class [[nodiscard]] Status {
 public:
  enum class Code { kOk, kCannotOpen, kCannotCreate, kIoError, kTimedOut };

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
  // A failure of the operating system: a description naming what failed, and
  // the reason alone.
  static Status IoError(std::string description, std::string reason = {}) {
    Status s(Code::kIoError, std::move(description));
    s.reason_ = std::move(reason);
    return s;
  }
  // A wait that ran out because another holder kept what was waited for.
  static Status TimedOut(std::string description) {
    return Status(Code::kTimedOut, std::move(description));
  }

  // This status with `reason` as its reason (an OK status stays OK).
  Status WithReason(std::string reason) const {
    Status s = *this;
    if (!s.ok()) s.reason_ = std::move(reason);
    return s;
  }

  bool ok() const { return code_ == Code::kOk; }
  Code code() const { return code_; }
  const std::string& message() const { return message_; }
  // Why it failed, or "" when nothing more is known.
  const std::string& reason() const { return reason_; }
  // The message followed by ": " and the reason when there is one, as a
  // line of text shows it ("Cannot open file Base\W2.Dat: permission denied").
  std::string MessageWithReason() const {
    return reason_.empty() ? message_ : message_ + ": " + reason_;
  }

 private:
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  Code code_ = Code::kOk;
  std::string message_;
  std::string reason_;
};

}  // namespace sobesednik
