#include "browser/question_defaults.h"

#include <algorithm>

#include "browser/question.h"
#include "platform/hii_strings.h"

namespace parlen {
namespace {

// Some form compilers name the manufacturing store by the option flag's value.
constexpr uint16_t kOtherManufacturingStore = EFI_IFR_OPTION_DEFAULT_MFG;

// The first default fixes the width: that of the question, or its own where the question has none.
Bytes AtDefaultWidth(ControlRecord& question, ByteView value) {
  if (question.default_width == 0) {
    const size_t declared = std::min<size_t>(GetValueWidth(question.opcode), UINT16_MAX);
    question.default_width = static_cast<uint16_t>(declared != 0 ? declared : value.size());
    question.standard_default.resize(question.default_width);
    question.manufacturing_default.resize(question.default_width);
  }
  Bytes fitted(question.default_width);
  CopyBytes(fitted, value);
  return fitted;
}

void SetFlaggedDefaults(ControlRecord& question, uint64_t value, bool standard,
                        bool manufacturing) {
  if (!standard && !manufacturing) return;
  const Bytes fitted = AtDefaultWidth(question, BytesOf(value));
  if (standard) question.standard_default = fitted;
  if (manufacturing) question.manufacturing_default = fitted;
}

// The number when the DEFAULT's expression is just a constant, else nothing.
ByteView ConstantOfExpression(const Opcode& opcode) {
  const Opcode value = opcode.Next();
  const Opcode constant = value.Next();
  const bool is_constant =
      value.Is(EFI_IFR_VALUE_OP) && constant.Next() == value.ScopeEnd() &&
      constant.Is(EFI_IFR_UINT8_OP, EFI_IFR_UINT16_OP, EFI_IFR_UINT32_OP, EFI_IFR_UINT64_OP);
  return is_constant ? constant.BytesFrom(sizeof(EFI_IFR_OP_HEADER)) : ByteView();
}

// Empty when the DEFAULT has no constant value.
ByteView ConstantOfDefault(const Opcode& opcode) {
  const uint8_t type = opcode.Read<EFI_IFR_DEFAULT>().Type;
  const ByteView value = opcode.BytesFrom(sizeof(EFI_IFR_DEFAULT));
  if (opcode.has_scope() && type == EFI_IFR_TYPE_OTHER) return ConstantOfExpression(opcode);
  if (opcode.has_scope() && type > EFI_IFR_TYPE_BUFFER) return {};
  if (type == EFI_IFR_TYPE_BUFFER) return value;
  return value.size() >= GetIfrTypeSize(type) ? value.first(GetIfrTypeSize(type)) : ByteView();
}

void ParseDefault(ControlRecord& question, const Opcode& opcode) {
  const auto head = opcode.Read<EFI_IFR_DEFAULT>();
  ByteView value = ConstantOfDefault(opcode);
  if (value.empty()) {
    question.has_default_expression |= opcode.has_scope();
    return;
  }
  std::u16string text;
  if (head.Type == EFI_IFR_TYPE_STRING &&
      question.opcode.Is(EFI_IFR_STRING_OP, EFI_IFR_PASSWORD_OP)) {
    text = GetHiiString(question.handle, *Load<EFI_STRING_ID>(value));
    value = ElementBytes(text);
  }
  Bytes fitted = AtDefaultWidth(question, value);
  if (head.DefaultId == EFI_HII_DEFAULT_CLASS_STANDARD) {
    question.standard_default = fitted;
  } else if (head.DefaultId == EFI_HII_DEFAULT_CLASS_MANUFACTURING ||
             head.DefaultId == kOtherManufacturingStore) {
    question.manufacturing_default = fitted;
  }
  if (head.Type != EFI_IFR_TYPE_REF) {
    question.store_defaults.push_back({head.DefaultId, std::move(fitted)});
  }
}

}  // namespace

void ParseQuestionDefaults(ControlRecord& question) {
  if (question.opcode.Is(EFI_IFR_CHECKBOX_OP)) {
    const uint8_t flags = question.opcode.Read<EFI_IFR_CHECKBOX>().Flags;
    constexpr uint64_t kChecked = 1;
    SetFlaggedDefaults(question, kChecked, flags & EFI_IFR_CHECKBOX_DEFAULT,
                       flags & EFI_IFR_CHECKBOX_DEFAULT_MFG);
  }
  for (const Opcode& inner : question.opcode.Descendants()) {
    if (inner.Is(EFI_IFR_ONE_OF_OPTION_OP)) {
      const QuestionOption option = ReadOption(inner);
      SetFlaggedDefaults(question, option.value, option.flags & EFI_IFR_OPTION_DEFAULT,
                         option.flags & EFI_IFR_OPTION_DEFAULT_MFG);
    } else if (inner.Is(EFI_IFR_DEFAULT_OP)) {
      ParseDefault(question, inner);
    }
  }
}

}  // namespace parlen
