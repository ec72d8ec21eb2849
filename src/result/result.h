#pragma once
// How reading and writing fail: a Status (done, or the message saying what failed) or a
// Result<T> (the value, or that message). The message is said to a person as it is; it names
// the file and the reason. Run-time errors of the emulated PC stay exceptions.
//
//   Result<Settings> Read(const std::string& path) {
//     if (!found) return Error{"cannot read " + path + ": ..."};
//     return settings;
//   }
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace gq {

// A failure's message, returned as a Status or a Result.
struct Error {
  std::string message;
};

class [[nodiscard]] Status {
 public:
  Status() = default;  // done
  Status(Error e) : error_(std::move(e.message)), failed_(true) {}

  bool ok() const noexcept { return !failed_; }
  explicit operator bool() const noexcept { return ok(); }
  // The message; "" when done.
  const std::string& error() const noexcept { return error_; }

 private:
  std::string error_;
  bool failed_ = false;
};

template <typename T>
class Result;

// What a Result<T> takes as its value: what makes a T, except a failure or another Result.
template <typename U, typename T>
concept ResultValue =
    std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Error> &&
    !std::is_same_v<std::remove_cvref_t<U>, Result<T>>;

template <typename T>
class [[nodiscard]] Result {
 public:
  template <ResultValue<T> U = T>
  Result(U&& value) : value_(std::forward<U>(value)) {}
  Result(Error e) : error_(std::move(e.message)) {}

  bool ok() const noexcept { return value_.has_value(); }
  explicit operator bool() const noexcept { return ok(); }
  // The message; "" when there is a value.
  const std::string& error() const noexcept { return error_; }
  Status status() const { return ok() ? Status() : Status(Error{error_}); }

  // The value; only when ok().
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

}  // namespace gq
