// A question's value in the form in which its driver's callback takes it.
#pragma once

#include <cstdint>
#include <optional>

#include "browser/records.h"
#include "platform/bytes.h"

namespace parlen {

// A text is lent to the driver as a string of its package. That may be a password, so the string is
// overwritten afterwards, and then serves the next call.
class CallbackValue {
 public:
  // `value` must outlive this.
  CallbackValue(const ControlInfo& control, ByteView value);
  CallbackValue(const CallbackValue&) = delete;
  CallbackValue& operator=(const CallbackValue&) = delete;
  ~CallbackValue();

  // False when the string could not be made.
  bool valid() const { return type_ != EFI_IFR_TYPE_STRING || lent_string_; }
  uint8_t type() const { return type_; }
  void* data() { return data_.data(); }

  // The value as the driver left it, as wide as it was given.
  Bytes Read() const;

 private:
  EFI_HII_HANDLE package_;
  ByteView given_;
  uint8_t type_;
  Bytes data_;
  std::optional<EFI_STRING_ID> lent_string_;
};

}  // namespace parlen
