// The values of IFR expressions, and the operators that need nothing but their operands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "browser/opcode.h"
#include "uefi/ifr.h"

namespace parlen {

struct HiiValue {
  static HiiValue Number(uint64_t number, uint8_t type = EFI_IFR_TYPE_NUM_SIZE_64) {
    return {type, number, std::nullopt};
  }
  static HiiValue Boolean(bool truth) { return Number(truth, EFI_IFR_TYPE_BOOLEAN); }
  static HiiValue Other() { return Number(0, EFI_IFR_TYPE_OTHER); }
  static HiiValue Undefined() { return Number(0, EFI_IFR_TYPE_UNDEFINED); }
  static HiiValue Text(std::optional<std::u16string> text) {
    return {EFI_IFR_TYPE_STRING, 0, std::move(text)};
  }

  bool IsNumeric() const { return type <= EFI_IFR_TYPE_NUM_SIZE_64; }
  // A number, a boolean, a time or a date.
  bool IsScalar() const { return type <= EFI_IFR_TYPE_DATE; }
  bool IsString() const { return type == EFI_IFR_TYPE_STRING; }
  bool IsTrue() const { return static_cast<uint8_t>(number) != 0; }

  uint8_t type = EFI_IFR_TYPE_NUM_SIZE_8;
  uint64_t number = 0;
  // A string carries its text, so that evaluation uses up no string ids. Nothing: the id had none.
  std::optional<std::u16string> text;
};

// Negative, zero or positive; nothing when the two cannot be compared. Numbers are ordered by the
// sign of their difference.
std::optional<int> CompareHiiValues(const HiiValue& left, const HiiValue& right);

// Remembers the first failure. A pop that fails gives a harmless value, so an operator can run to
// its end without a check after each step.
class ValueStack {
 public:
  void Push(HiiValue value);
  HiiValue Pop();
  // A value of another type fails with `error`.
  uint64_t PopNumber(EFI_STATUS error);
  uint64_t PopScalar();
  bool PopBoolean();
  std::u16string PopText();

  void Fail(EFI_STATUS status);
  EFI_STATUS status() const { return status_; }
  // Returns whether there was a failure, and forgets it.
  bool ClearFailure();
  size_t size() const { return values_.size(); }

 private:
  std::vector<HiiValue> values_;
  size_t text_length_ = 0;
  EFI_STATUS status_ = EFI_SUCCESS;
};

// UINT8 to UINT64; nothing for other opcodes.
std::optional<HiiValue> ReadIntegerConstant(const Opcode& opcode);

constexpr bool IsComparison(uint8_t code) {
  return code >= EFI_IFR_EQUAL_OP && code <= EFI_IFR_LESS_EQUAL_OP;
}
constexpr bool IsArithmetic(uint8_t code) {
  return code >= EFI_IFR_BITWISE_AND_OP && code <= EFI_IFR_MODULO_OP &&
         code != EFI_IFR_BITWISE_NOT_OP;
}

// These pop their operands and return the result. The last two give nothing for an opcode that is
// not theirs.
HiiValue RunComparison(uint8_t code, ValueStack& stack);
HiiValue RunArithmetic(uint8_t code, ValueStack& stack);
std::optional<HiiValue> RunScalarOperator(const Opcode& opcode, ValueStack& stack);
std::optional<HiiValue> RunStringOperator(const Opcode& opcode, ValueStack& stack);

}  // namespace parlen
