#include "browser/value_stack.h"

#include <utility>

#include "browser/question.h"

namespace parlen {
namespace {

constexpr uint16_t kIfrVersion = 0x0231;
// DUP and CATENATE can double a text, or multiply its copies, with a few bytes of code.
constexpr size_t kMaxTextLength = 0x2000;  // of all values together
constexpr size_t kMaxValues = 1024;

size_t TextLength(const HiiValue& value) { return value.text ? value.text->size() : 0; }

}  // namespace

std::optional<int> CompareHiiValues(const HiiValue& left, const HiiValue& right) {
  if (left.text && right.text) return left.text->compare(*right.text);
  if (!left.IsScalar() || !right.IsScalar()) return std::nullopt;
  const auto difference = static_cast<int64_t>(left.number - right.number);
  return (difference > 0) - (difference < 0);
}

void ValueStack::Push(HiiValue value) {
  if (values_.size() == kMaxValues || text_length_ + TextLength(value) > kMaxTextLength) {
    return Fail(EFI_OUT_OF_RESOURCES);
  }
  text_length_ += TextLength(value);
  values_.push_back(std::move(value));
}

HiiValue ValueStack::Pop() {
  if (values_.empty()) {
    Fail(EFI_ACCESS_DENIED);
    return {};
  }
  HiiValue top = std::move(values_.back());
  values_.pop_back();
  text_length_ -= TextLength(top);
  return top;
}

uint64_t ValueStack::PopNumber(EFI_STATUS error) {
  const HiiValue value = Pop();
  if (!value.IsNumeric()) Fail(error);
  return value.number;
}

uint64_t ValueStack::PopScalar() {
  const HiiValue value = Pop();
  if (!value.IsScalar()) Fail(EFI_INVALID_PARAMETER);
  return value.number;
}

bool ValueStack::PopBoolean() {
  const HiiValue value = Pop();
  if (value.type != EFI_IFR_TYPE_BOOLEAN) Fail(EFI_INVALID_PARAMETER);
  return value.IsTrue();
}

std::u16string ValueStack::PopText() {
  HiiValue value = Pop();
  if (value.text) return std::move(*value.text);
  Fail(value.IsString() ? EFI_NOT_FOUND : EFI_UNSUPPORTED);
  return {};
}

void ValueStack::Fail(EFI_STATUS status) {
  if (!Failed(status_)) status_ = status;
}

bool ValueStack::ClearFailure() { return Failed(std::exchange(status_, EFI_SUCCESS)); }

std::optional<HiiValue> ReadIntegerConstant(const Opcode& opcode) {
  if (opcode.code() < EFI_IFR_UINT8_OP || opcode.code() > EFI_IFR_UINT64_OP) return std::nullopt;
  const auto type = static_cast<uint8_t>(opcode.code() - EFI_IFR_UINT8_OP);
  const ByteView operand = opcode.BytesFrom(sizeof(EFI_IFR_OP_HEADER));
  return HiiValue::Number(NumberFromBytes(Slice(operand, 0, GetIfrTypeSize(type))), type);
}

HiiValue RunComparison(uint8_t code, ValueStack& stack) {
  const HiiValue right = stack.Pop();
  const std::optional<int> order = CompareHiiValues(stack.Pop(), right);
  if (!order || right.type == EFI_IFR_TYPE_TIME || right.type == EFI_IFR_TYPE_DATE) {
    stack.Fail(EFI_INVALID_PARAMETER);
    return {};
  }
  switch (code) {
    case EFI_IFR_EQUAL_OP:
      return HiiValue::Boolean(*order == 0);
    case EFI_IFR_NOT_EQUAL_OP:
      return HiiValue::Boolean(*order != 0);
    case EFI_IFR_GREATER_THAN_OP:
      return HiiValue::Boolean(*order > 0);
    case EFI_IFR_GREATER_EQUAL_OP:
      return HiiValue::Boolean(*order >= 0);
    case EFI_IFR_LESS_THAN_OP:
      return HiiValue::Boolean(*order < 0);
    default:
      return HiiValue::Boolean(*order <= 0);
  }
}

HiiValue RunArithmetic(uint8_t code, ValueStack& stack) {
  const uint64_t right = stack.PopScalar();
  const uint64_t left = stack.PopScalar();
  const auto factor = static_cast<uint32_t>(right);
  const uint64_t shift = right % 64;
  switch (code) {
    case EFI_IFR_BITWISE_AND_OP:
      return HiiValue::Number(left & right);
    case EFI_IFR_BITWISE_OR_OP:
      return HiiValue::Number(left | right);
    case EFI_IFR_SHIFT_LEFT_OP:
      return HiiValue::Number(left << shift);
    case EFI_IFR_SHIFT_RIGHT_OP:
      return HiiValue::Number(left >> shift);
    case EFI_IFR_ADD_OP:
      return HiiValue::Number(left + right);
    case EFI_IFR_SUBTRACT_OP:
      return HiiValue::Number(left - right);
    case EFI_IFR_MULTIPLY_OP:
      return HiiValue::Number(left * factor);
    default:
      if (factor == 0) return HiiValue::Undefined();
      return HiiValue::Number(code == EFI_IFR_DIVIDE_OP ? left / factor : left % factor);
  }
}

std::optional<HiiValue> RunScalarOperator(const Opcode& opcode, ValueStack& stack) {
  const uint8_t code = opcode.code();
  if (IsComparison(code)) return RunComparison(code, stack);
  if (IsArithmetic(code)) {
    HiiValue result = RunArithmetic(code, stack);
    if (!result.IsNumeric()) stack.Fail(EFI_INVALID_PARAMETER);
    return result;
  }
  switch (code) {
    case EFI_IFR_TRUE_OP:
    case EFI_IFR_FALSE_OP:
      return HiiValue::Boolean(code == EFI_IFR_TRUE_OP);
    case EFI_IFR_ZERO_OP:
    case EFI_IFR_ONE_OP:
      return HiiValue::Number(code == EFI_IFR_ONE_OP, EFI_IFR_TYPE_NUM_SIZE_8);
    case EFI_IFR_ONES_OP:
      return HiiValue::Number(UINT64_MAX);
    case EFI_IFR_UNDEFINED_OP:
      return HiiValue::Other();
    case EFI_IFR_VERSION_OP:
      return HiiValue::Number(kIfrVersion, EFI_IFR_TYPE_NUM_SIZE_16);
    case EFI_IFR_BITWISE_NOT_OP:
      return HiiValue::Number(~stack.PopScalar());
    case EFI_IFR_NOT_OP:
      return HiiValue::Boolean(!stack.PopBoolean());
    case EFI_IFR_AND_OP:
    case EFI_IFR_OR_OP: {
      const bool right = stack.PopBoolean();
      const bool left = stack.PopBoolean();
      return HiiValue::Boolean(code == EFI_IFR_AND_OP ? left && right : left || right);
    }
    case EFI_IFR_CONDITIONAL_OP: {
      const HiiValue if_true = stack.Pop();
      const HiiValue if_false = stack.Pop();
      return stack.PopBoolean() ? if_true : if_false;
    }
    case EFI_IFR_DUP_OP: {
      HiiValue value = stack.Pop();
      stack.Push(value);
      return value;
    }
    default:
      return ReadIntegerConstant(opcode);
  }
}

}  // namespace parlen
