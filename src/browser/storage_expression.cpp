#include "browser/expression.h"
#include "browser/question.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"

namespace parlen {
namespace {

std::optional<HiiValue> Get(const ControlInfo& control, const EFI_IFR_GET& get) {
  const auto variable = FindVariableByVarStoreId(get.VarStoreId, control.handle);
  uint64_t number = 0;
  const MutableByteView bytes = Slice(MutableBytesOf(number), 0, GetIfrTypeSize(get.VarStoreType));
  if (!variable || Failed(GetVariableRegion(*variable, get.VarStoreInfo, bytes))) {
    return std::nullopt;
  }
  return HiiValue::Number(number, get.VarStoreType);
}

std::optional<HiiValue> Set(const ControlInfo& control, const EFI_IFR_SET& set, ValueStack& stack) {
  const auto variable = FindVariableByVarStoreId(set.VarStoreId, control.handle);
  if (!variable || stack.size() == 0) return std::nullopt;
  HiiValue value = stack.Pop();
  if (value.type == EFI_IFR_TYPE_UNDEFINED) return std::nullopt;
  UpdateVariableNumber(*variable, set.VarStoreInfo, GetIfrTypeSize(set.VarStoreType), value.number);
  return value;
}

// The scope holds pairs of constants: what to look for, and what it becomes.
HiiValue Map(const Opcode& map, const HiiValue& value) {
  for (Opcode from = map.Next(); map.Contains(from); from = from.Next().Next()) {
    const std::optional<HiiValue> match = ReadIntegerConstant(from);
    if (match && CompareHiiValues(*match, value) == 0) {
      return ReadIntegerConstant(from.Next()).value_or(HiiValue::Undefined());
    }
  }
  return HiiValue::Undefined();
}

// Nothing when the opcode pushes nothing.
std::optional<HiiValue> EvalStorageOperator(const ControlInfo& control, const Opcode& opcode,
                                            ValueStack& stack) {
  const uint8_t code = opcode.code();
  if (IsComparison(code)) {
    const bool truth = RunComparison(code, stack).IsTrue();
    if (stack.ClearFailure()) return std::nullopt;
    return HiiValue::Number(truth, EFI_IFR_TYPE_NUM_SIZE_8);
  }
  if (IsArithmetic(code)) {
    const HiiValue result = RunArithmetic(code, stack);
    if (stack.ClearFailure()) return HiiValue{};
    return code == EFI_IFR_MODULO_OP ? HiiValue::Undefined() : result;
  }
  switch (code) {
    case EFI_IFR_GET_OP:
      return Get(control, opcode.Read<EFI_IFR_GET>());
    case EFI_IFR_SET_OP:
      return Set(control, opcode.Read<EFI_IFR_SET>(), stack);
    case EFI_IFR_THIS_OP: {
      const Result<uint64_t> value = GetQuestionValueById(control.question_id, control.page);
      return HiiValue::Number(value ? *value : 0);
    }
    case EFI_IFR_MAP_OP:
      return stack.size() == 0 ? HiiValue::Undefined() : Map(opcode, stack.Pop());
    case EFI_IFR_CONDITIONAL_OP: {
      const HiiValue if_true = stack.Pop();
      const HiiValue if_false = stack.Pop();
      const bool truth = stack.Pop().IsTrue();
      if (stack.ClearFailure()) return HiiValue::Undefined();
      return truth ? if_true : if_false;
    }
    default:
      return ReadIntegerConstant(opcode);
  }
}

}  // namespace

HiiValue EvalStorageExpression(const ControlInfo& control, const Opcode& opener) {
  // Without a scope of its own, the expression runs on to the next one or to the question's end.
  const Opcode end = (opener.has_scope() ? opener : opener.Parent()).ScopeEnd();
  ValueStack stack;
  Opcode opcode = opener.Next();
  while (opcode && opcode != end && !opcode.Is(EFI_IFR_READ_OP, EFI_IFR_WRITE_OP)) {
    if (opcode.Is(EFI_IFR_UNDEFINED_OP)) return HiiValue::Undefined();
    if (auto value = EvalStorageOperator(control, opcode, stack)) stack.Push(std::move(*value));
    opcode = opcode.Is(EFI_IFR_MAP_OP) ? opcode.AfterScope() : opcode.Next();
  }
  return stack.size() == 0 ? HiiValue::Undefined() : stack.Pop();
}

}  // namespace parlen
