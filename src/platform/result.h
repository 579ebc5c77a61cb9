// A value, or the error status that says why there is none.
#pragma once

#include <optional>
#include <utility>

#include "uefi/types.h"

namespace parlen {

struct Error {
  EFI_STATUS status;
};

// Reads like std::optional: `return value;` or `return Error{EFI_NOT_FOUND};`.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Error error) : status_(error.status) {}

  explicit operator bool() const { return value_.has_value(); }
  EFI_STATUS status() const { return status_; }
  Error error() const { return {status_}; }

  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  EFI_STATUS status_ = EFI_SUCCESS;
};

}  // namespace parlen
