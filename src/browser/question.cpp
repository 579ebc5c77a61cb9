#include "browser/question.h"

#include <algorithm>
#include <cstddef>

#include "browser/conditions.h"
#include "browser/setup_data.h"
#include "browser/setup_tables.h"
#include "platform/hii_strings.h"
#include "resources/string_ids.h"

namespace parlen {
namespace {

constexpr EFI_GUID kCustomCheckboxGuid = Guid("7FDE1BF0-D936-4E50-AEF6-56A16D461CB6");

constexpr size_t kAfterHeader = sizeof(EFI_IFR_OP_HEADER);

bool HasPrompt(const Opcode& opcode) {
  return IsQuestion(opcode) || opcode.Is(EFI_IFR_RESET_BUTTON_OP);
}

bool HasHelp(const Opcode& opcode) { return HasPrompt(opcode) || opcode.Is(EFI_IFR_TEXT_OP); }

size_t NumberWidth(const Opcode& opcode) {
  return GetIfrTypeSize(opcode.Read<EFI_IFR_NUMERIC>().Flags & EFI_IFR_NUMERIC_SIZE);
}

enum class Limit { kMinimum, kMaximum, kStep };

uint64_t ReadLimit(const Opcode& opcode, Limit limit) {
  if (opcode.Is(EFI_IFR_NUMERIC_OP)) {
    const size_t width = NumberWidth(opcode);
    return NumberFromBytes(Slice(opcode.BytesFrom(sizeof(EFI_IFR_NUMERIC)),
                                 static_cast<size_t>(limit) * width, width));
  }
  const auto length_limit = [limit](auto text) -> uint64_t {
    if (limit == Limit::kStep) return 0;
    return limit == Limit::kMinimum ? text.MinSize : text.MaxSize;
  };
  if (opcode.Is(EFI_IFR_PASSWORD_OP)) return length_limit(opcode.Read<EFI_IFR_PASSWORD>());
  if (opcode.Is(EFI_IFR_STRING_OP)) return length_limit(opcode.Read<EFI_IFR_STRING>());
  return 0;
}

OptionValueSize SizeOfOption(const Opcode& option) {
  const uint8_t type = option.Read<EFI_IFR_ONE_OF_OPTION>().Type;
  if (type > EFI_IFR_TYPE_NUM_SIZE_64) return {};
  return {type, GetIfrTypeSize(type)};
}

bool IsOfferedOption(const ControlInfo& control, const Opcode& opcode) {
  return opcode.Is(EFI_IFR_ONE_OF_OPTION_OP) &&
         (opcode.Parent() == control.opcode ||
          EvaluateOptionCondition(control, opcode) != ControlState::kHidden);
}

// The EQ_ID_VAL or EQ_ID_VAL_LIST with which a SUPPRESS_IF or GRAYOUT_IF begins.
Opcode LeadingComparison(const Opcode& condition) {
  if (!condition.Is(EFI_IFR_SUPPRESS_IF_OP, EFI_IFR_GRAY_OUT_IF_OP)) return {};
  Opcode first = condition.Next();
  if (first.Is(EFI_IFR_NOT_OP)) first = first.Next();
  return first.Is(EFI_IFR_EQ_ID_VAL_OP, EFI_IFR_EQ_ID_VAL_LIST_OP) ? first : Opcode();
}

const ControlRecord* ComparedQuestion(const ControlInfo& control, const Opcode& comparison) {
  if (!comparison) return nullptr;
  return FindQuestion(control.page, comparison.Read<EFI_IFR_EQ_ID_VAL>().QuestionId);
}

size_t PlaceOfComparedValue(const Opcode& comparison) {
  return comparison.Is(EFI_IFR_EQ_ID_VAL_OP) ? offsetof(EFI_IFR_EQ_ID_VAL, Value)
                                             : sizeof(EFI_IFR_EQ_ID_VAL_LIST);
}

void AppendEnd(Bytes& code) {
  Append(code, BytesOf(EFI_IFR_OP_HEADER{EFI_IFR_END_OP, sizeof(EFI_IFR_OP_HEADER), 0}));
}

// The control with `question` in place of its opcode and scope, inside copies of its conditions.
std::optional<ControlInfo> WithOwnCode(const ControlInfo& control, ByteView question) {
  const std::vector<Opcode> conditions = GetEnclosingConditions(control);
  Bytes code;
  for (const Opcode& condition : conditions) {
    Append(code, condition.bytes());
    for (const Opcode& inner : condition.Children()) {
      if (!IsExpression(inner)) break;
      Append(code, inner.scope_bytes());
    }
  }
  const size_t question_offset = code.size();
  Append(code, question);
  for (size_t i = 0; i < conditions.size(); ++i) AppendEnd(code);

  const Opcode first = Opcode::Parse(code);
  ControlInfo copy = control;
  copy.opcode = first.At(question_offset);
  copy.condition = conditions.empty() ? Opcode() : first;
  if (!copy.opcode) return std::nullopt;
  return copy;
}

}  // namespace

EFI_STRING_ID GetPromptStringId(const Opcode& opcode) {
  return HasPrompt(opcode) ? opcode.Read<EFI_IFR_STATEMENT_HEADER>(kAfterHeader).Prompt : 0;
}

EFI_STRING_ID GetHelpStringId(const Opcode& opcode) {
  return HasHelp(opcode) ? opcode.Read<EFI_IFR_STATEMENT_HEADER>(kAfterHeader).Help : 0;
}

EFI_STRING_ID GetTitleStringId(const Opcode& opcode) {
  switch (opcode.code()) {
    case EFI_IFR_FORM_OP:
      return opcode.Read<EFI_IFR_FORM>().FormTitle;
    case EFI_IFR_SUBTITLE_OP:
      return opcode.Read<EFI_IFR_SUBTITLE>().Statement.Prompt;
    case EFI_IFR_FORM_SET_OP:
      return opcode.Read<EFI_IFR_FORM_SET>().FormSetTitle;
    default:
      return 0;
  }
}

void SetPromptStringId(const Opcode& opcode, EFI_STRING_ID id) {
  if (HasHelp(opcode)) opcode.Write(id, kAfterHeader + offsetof(EFI_IFR_STATEMENT_HEADER, Prompt));
}

void SetHelpStringId(const Opcode& opcode, EFI_STRING_ID id) {
  if (HasHelp(opcode)) opcode.Write(id, kAfterHeader + offsetof(EFI_IFR_STATEMENT_HEADER, Help));
}

void SetQuestionOffset(const Opcode& opcode, uint16_t offset) {
  if (IsQuestion(opcode)) opcode.Write(offset, offsetof(EFI_IFR_QUESTION, Question.VarStoreInfo));
}

EFI_IFR_QUESTION_HEADER GetQuestionHeader(const Opcode& opcode) {
  return IsQuestion(opcode) ? opcode.Read<EFI_IFR_QUESTION>().Question : EFI_IFR_QUESTION_HEADER{};
}

uint64_t GetQuestionMinimum(const Opcode& opcode) { return ReadLimit(opcode, Limit::kMinimum); }
uint64_t GetQuestionMaximum(const Opcode& opcode) { return ReadLimit(opcode, Limit::kMaximum); }
uint64_t GetQuestionStep(const Opcode& opcode) { return ReadLimit(opcode, Limit::kStep); }

size_t GetQuestionWidth(const Opcode& opcode) {
  switch (opcode.code()) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
      return NumberWidth(opcode);
    case EFI_IFR_CHECKBOX_OP:
      return GetIfrTypeSize(EFI_IFR_TYPE_BOOLEAN);
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_STRING_OP:
      return GetQuestionMaximum(opcode) * sizeof(char16_t);
    case EFI_IFR_DATE_OP:
      return sizeof(EFI_HII_DATE);
    case EFI_IFR_TIME_OP:
      return sizeof(EFI_HII_TIME);
    default:
      return 0;
  }
}

size_t GetValueWidth(const Opcode& opcode) {
  if (!opcode.Is(EFI_IFR_ORDERED_LIST_OP)) return GetQuestionWidth(opcode);
  return opcode.Read<EFI_IFR_ORDERED_LIST>().MaxContainers *
         SizeOfOption(opcode.FindDescendant(EFI_IFR_ONE_OF_OPTION_OP)).width;
}

uint16_t GetQuestionOffset(const ControlInfo& control) {
  const VariableRecord* const variable = GetVariableRecord(control.variable);
  if (variable &&
      (variable->name_value || variable->named_by_question || variable->private_to_question)) {
    return 0;
  }
  return GetQuestionHeader(control.opcode).VarStoreInfo;
}

ControlKind GetCheckboxKind(const Opcode& checkbox) {
  for (const Opcode& inner : checkbox.Descendants()) {
    if (inner.Is(EFI_IFR_GUID_OP) && inner.Read<EFI_IFR_GUID>().Guid == kCustomCheckboxGuid) {
      return ControlKind::kCustomCheckbox;
    }
  }
  return ControlKind::kCheckbox;
}

uint64_t NumberFromBytes(ByteView bytes) {
  uint64_t number = 0;
  CopyBytes(MutableBytesOf(number), bytes);
  return number;
}

size_t GetIfrTypeSize(uint8_t type) {
  if (type <= EFI_IFR_TYPE_NUM_SIZE_64) return size_t{1} << type;
  switch (type) {
    case EFI_IFR_TYPE_BOOLEAN:
      return sizeof(uint8_t);
    case EFI_IFR_TYPE_TIME:
      return sizeof(EFI_HII_TIME);
    case EFI_IFR_TYPE_DATE:
      return sizeof(EFI_HII_DATE);
    case EFI_IFR_TYPE_STRING:
      return sizeof(EFI_STRING_ID);
    case EFI_IFR_TYPE_REF:
      return sizeof(EFI_HII_REF);
    default:
      return 0;
  }
}

QuestionOption ReadOption(const Opcode& option) {
  const auto head = option.Read<EFI_IFR_ONE_OF_OPTION>();
  const ByteView value = Slice(option.bytes(), sizeof(head), SizeOfOption(option).width);
  return {head.Option, NumberFromBytes(value), head.Flags};
}

QuestionOptions GetQuestionOptions(const ControlInfo& control) {
  if (control.opcode.Is(EFI_IFR_CHECKBOX_OP)) {
    return {OwnHiiHandle(), {{strings::kDisabled, 0}, {strings::kEnabled, 1}}};
  }
  QuestionOptions found{control.handle};
  for (const Opcode& inner : control.opcode.Descendants()) {
    if (IsOfferedOption(control, inner)) found.options.push_back(ReadOption(inner));
  }
  return found;
}

std::optional<OptionValueSize> GetOptionValueSize(const ControlInfo& control) {
  for (const Opcode& inner : control.opcode.Descendants()) {
    if (IsOfferedOption(control, inner)) return SizeOfOption(inner);
  }
  return std::nullopt;
}

std::vector<Opcode> GetEnclosingConditions(const ControlInfo& control) {
  std::vector<Opcode> conditions;
  if (!IsCondition(control.condition)) return conditions;
  Opcode scope = control.check ? control.check : control.opcode.Parent();
  for (; scope == control.condition || control.condition.Contains(scope); scope = scope.Parent()) {
    if (IsCondition(scope)) conditions.push_back(scope);
  }
  std::reverse(conditions.begin(), conditions.end());
  return conditions;
}

std::optional<uint16_t> GetSuppressCompareValue(const ControlInfo& control) {
  if (!control.condition.Is(EFI_IFR_SUPPRESS_IF_OP)) return std::nullopt;
  Opcode innermost;
  for (const Opcode& condition : GetEnclosingConditions(control)) {
    if (condition.Is(EFI_IFR_SUPPRESS_IF_OP)) innermost = condition;
  }
  const Opcode comparison = innermost.FindDescendant(EFI_IFR_EQ_ID_VAL_OP);
  if (!comparison) return std::nullopt;
  return comparison.Read<uint16_t>(PlaceOfComparedValue(comparison));
}

std::optional<SpecialCondition> FindConditionOpcode(const ControlInfo& control) {
  if (!control.opcode) return std::nullopt;
  for (const Opcode& condition : GetEnclosingConditions(control)) {
    const Opcode comparison = LeadingComparison(condition);
    const ControlRecord* const question = ComparedQuestion(control, comparison);
    const VariableRecord* const variable =
        question ? GetVariableRecord(question->variable) : nullptr;
    if (const SpecialItem* const item = variable ? FindSpecialItem(variable->guid) : nullptr) {
      const auto value = comparison.Read<uint16_t>(PlaceOfComparedValue(comparison));
      return SpecialCondition{item, question->variable, value, comparison};
    }
  }
  return std::nullopt;
}

std::optional<uint16_t> GetConditionCompareValue(const ControlInfo& control) {
  const std::optional<SpecialCondition> condition = FindConditionOpcode(control);
  if (!condition) return std::nullopt;
  return condition->value;
}

void SetConditionCompareValue(const SpecialCondition& condition, uint16_t value) {
  condition.compare.Write(value, PlaceOfComparedValue(condition.compare));
}

std::optional<ControlInfo> CloneControl(const ControlInfo& control) {
  if (!control.opcode) return std::nullopt;
  return WithOwnCode(control, control.opcode.scope_bytes());
}

std::optional<ControlInfo> ExpandControlOpcodes(const ControlInfo& control,
                                                std::span<const QuestionOption> options) {
  if (!control.opcode) return std::nullopt;
  Bytes code;
  Append(code, control.opcode.bytes());
  auto header = control.opcode.Read<EFI_IFR_OP_HEADER>();
  header.Scope = 1;
  Store(code, 0, header);

  const Opcode model = control.opcode.FindDescendant(EFI_IFR_ONE_OF_OPTION_OP);
  const uint8_t type = model ? SizeOfOption(model).type : EFI_IFR_TYPE_NUM_SIZE_16;
  for (const QuestionOption& option : options) {
    constexpr uint8_t kLength = sizeof(EFI_IFR_ONE_OF_OPTION) + sizeof(option.value);
    Append(code, BytesOf(EFI_IFR_ONE_OF_OPTION{
                     {EFI_IFR_ONE_OF_OPTION_OP, kLength, 0}, option.text, option.flags, type}));
    Append(code, BytesOf(option.value));
  }
  AppendEnd(code);
  return WithOwnCode(control, code);
}

ControlInfo MakeControl(ControlKind kind, EFI_HII_HANDLE handle, Opcode opcode) {
  return {.handle = handle, .kind = kind, .opcode = std::move(opcode)};
}

Opcode MakeSubtitleOpcode(EFI_STRING_ID text) {
  return Opcode::Make(EFI_IFR_SUBTITLE_OP, EFI_IFR_SUBTITLE{.Statement = {.Prompt = text}});
}

}  // namespace parlen
