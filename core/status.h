// Error values shared by every layer: an operation that a user can make fail
// (memory, files, pictures) returns a Status or an Expected<T> instead of
// failing silently or throwing across a layer boundary.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vundral {

class Status {
 public:
  Status() = default;
  static Status Success() { return Status(); }
  static Status Failure(std::string message) { return Status(std::move(message)); }

  bool Ok() const { return !message_.has_value(); }
  explicit operator bool() const { return Ok(); }
  // Empty for a success.
  const std::string& Message() const {
    static const std::string kNone;
    return message_ ? *message_ : kNone;
  }

 private:
  explicit Status(std::string message) : message_(std::move(message)) {}
  std::optional<std::string> message_;
};

// A value or the reason why there is none.
template <class T>
class Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  Expected(Status failure) : error_(std::move(failure)) {}  // NOLINT

  bool Ok() const { return value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  T& Value() & { return *value_; }
  const T& Value() const& { return *value_; }
  T&& Value() && { return std::move(*value_); }
  const std::string& Error() const { return error_.Message(); }
  const Status& AsStatus() const { return error_; }

 private:
  std::optional<T> value_;
  Status error_;
};

}  // namespace vundral
