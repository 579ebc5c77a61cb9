#include "browser/expression.h"

#include "browser/form_sets.h"
#include "browser/question.h"
#include "browser/question_access.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "platform/hii_strings.h"
#include "platform/text.h"

namespace parlen {
namespace {

// Rules may refer to one another, in a circle or each of them many times over.
constexpr size_t kMaxRuleDepth = 16;
constexpr size_t kMaxSteps = 100'000;

class Evaluator {
 public:
  explicit Evaluator(const ControlInfo& control) : control_(control) {}

  Result<HiiValue> Run(Opcode opcode) {
    ValueStack stack;
    for (; opcode; opcode = opcode.Next()) {
      if (++steps_ > kMaxSteps) return Error{EFI_TIMEOUT};
      std::optional<HiiValue> value = RunReference(opcode, stack);
      if (!value) value = RunScalarOperator(opcode, stack);
      if (!value) value = RunStringOperator(opcode, stack);
      if (!value) break;
      stack.Push(std::move(*value));
      if (Failed(stack.status())) return Error{stack.status()};
    }
    if (stack.size() == 1) return stack.Pop();
    return Error{stack.size() == 0 ? EFI_ACCESS_DENIED : EFI_INVALID_PARAMETER};
  }

 private:
  // The operators that look at the form set: its questions, strings and rules.
  std::optional<HiiValue> RunReference(const Opcode& opcode, ValueStack& stack) {
    switch (opcode.code()) {
      case EFI_IFR_EQ_ID_VAL_OP: {
        const auto fields = opcode.Read<EFI_IFR_EQ_ID_VAL>();
        return Equal(Question(fields.QuestionId, stack), HiiValue::Number(fields.Value), stack);
      }
      case EFI_IFR_EQ_ID_ID_OP: {
        const auto fields = opcode.Read<EFI_IFR_EQ_ID_ID>();
        const HiiValue first = Question(fields.QuestionId1, stack);
        return Equal(first, Question(fields.QuestionId2, stack), stack);
      }
      case EFI_IFR_EQ_ID_VAL_LIST_OP:
        return InList(opcode, stack);
      case EFI_IFR_THIS_OP:
        return Question(OwnQuestionId(), stack);
      case EFI_IFR_QUESTION_REF1_OP:
        return Question(opcode.Read<EFI_IFR_QUESTION_REF1>().QuestionId, stack);
      case EFI_IFR_QUESTION_REF2_OP:
        return Question(PopId(stack), stack);
      case EFI_IFR_QUESTION_REF3_OP:
        return ForeignQuestion(opcode, stack);
      case EFI_IFR_STRING_REF1_OP:
        return HiiValue::Text(FindString(opcode.Read<EFI_IFR_STRING_REF1>().StringId));
      case EFI_IFR_STRING_REF2_OP:
        return HiiValue::Text(FindString(PopId(stack)).value_or(u""));
      case EFI_IFR_RULE_REF_OP:
        return Rule(opcode.Read<EFI_IFR_RULE_REF>().RuleId, stack);
      default:
        return std::nullopt;
    }
  }

  static uint16_t PopId(ValueStack& stack) {
    const uint64_t id = stack.PopNumber(EFI_NOT_FOUND);
    if (id > UINT16_MAX) stack.Fail(EFI_NOT_FOUND);
    return static_cast<uint16_t>(id);
  }

  static HiiValue Equal(const HiiValue& left, const HiiValue& right, ValueStack& stack) {
    const std::optional<int> order = CompareHiiValues(left, right);
    if (!order) stack.Fail(EFI_INVALID_PARAMETER);
    return HiiValue::Boolean(order == 0);
  }

  static HiiValue QuestionOnPage(uint16_t id, uint16_t page, ValueStack& stack) {
    const Result<uint64_t> value = GetQuestionValueById(id, page);
    if (!value) stack.Fail(value.status());
    return HiiValue::Number(value ? *value : 0);
  }

  std::optional<std::u16string> FindString(EFI_STRING_ID id) const {
    return id == 0 ? std::nullopt : FindHiiString(control_.handle, id);
  }

  // A check speaks of the question in whose scope it stands.
  uint16_t OwnQuestionId() const {
    if (!control_.check) return control_.question_id;
    Opcode owner = control_.check.Parent();
    while (owner && !IsQuestion(owner)) owner = owner.Parent();
    return GetQuestionHeader(owner).QuestionId;
  }

  // Questions read as numbers, except that a string is a text to its own checks.
  HiiValue Question(uint16_t id, ValueStack& stack) const {
    const ControlRecord* checked =
        control_.check && id == OwnQuestionId() ? FindQuestion(control_.page, id) : nullptr;
    if (!checked || checked->kind != ControlKind::kString) {
      return QuestionOnPage(id, control_.page, stack);
    }
    std::u16string text = TextFromBytes(GetQuestionValue(*checked));
    if (text.empty()) stack.Fail(EFI_NOT_STARTED);
    return HiiValue::Text(std::move(text));
  }

  HiiValue InList(const Opcode& opcode, ValueStack& stack) const {
    const auto fields = opcode.Read<EFI_IFR_EQ_ID_VAL_LIST>();
    const auto value = static_cast<uint16_t>(Question(fields.QuestionId, stack).number);
    ByteReader list(opcode.BytesFrom(sizeof(fields)));
    for (size_t i = 0; i < fields.ListLength && !list.AtEnd(); ++i) {
      if (list.Read<uint16_t>() == value) return HiiValue::Boolean(true);
    }
    return HiiValue::Boolean(false);
  }

  HiiValue ForeignQuestion(const Opcode& opcode, ValueStack& stack) const {
    const uint16_t id = PopId(stack);
    const auto fields = opcode.Read<EFI_IFR_QUESTION_REF3>();
    const EFI_GUID form_set = fields.Guid;
    std::optional<uint16_t> page;
    if (form_set != EFI_GUID{}) page = FindPageByFormSetGuid(form_set);
    if (!page && fields.DevicePath != 0) page = FindPageByDevicePath(fields.DevicePath, stack);
    return page ? QuestionOnPage(id, *page, stack) : Question(id, stack);
  }

  static std::optional<uint16_t> FindPageByFormSetGuid(const EFI_GUID& form_set) {
    for (const PageRecord& page : Tables().pages) {
      if (page.handle && GetPageId(page).form_set == form_set) return page.number;
    }
    return std::nullopt;
  }

  // Fails when the path has no text, or when it names more than one form set.
  std::optional<uint16_t> FindPageByDevicePath(EFI_STRING_ID path_id, ValueStack& stack) const {
    const std::optional<std::u16string> path = FindString(path_id);
    const PageRecord* found = nullptr;
    bool ambiguous = false;
    for (const PageRecord& page : Tables().pages) {
      const bool is_root = page.parent == kMainPage || page.dynamic;
      if (!path || !page.handle || !is_root || GetHiiDevicePathText(page.handle) != path) continue;
      if (!found) found = &page;
      ambiguous |= found->handle != page.handle;
    }
    if (!path || ambiguous) stack.Fail(EFI_NOT_FOUND);
    return found ? std::optional(found->number) : std::nullopt;
  }

  HiiValue Rule(uint8_t id, ValueStack& stack) {
    const ControlRecord* rule = FindRule(control_.page, id);
    if (!rule || rule_depth_ == kMaxRuleDepth) {
      stack.Fail(EFI_NOT_FOUND);
      return {};
    }
    ++rule_depth_;
    const Result<HiiValue> value = Run(rule->opcode.Next());
    --rule_depth_;
    if (!value) stack.Fail(value.status());
    return value ? *value : HiiValue{};
  }

  const ControlInfo& control_;
  size_t rule_depth_ = 0;
  size_t steps_ = 0;
};

MutableByteView LowBytes(uint64_t& number, size_t width) {
  return Slice(MutableBytesOf(number), 0, width);
}

}  // namespace

Result<HiiValue> EvaluateExpression(const ControlInfo& control, const Opcode& opener) {
  if (!IsCondition(opener) && !opener.Is(EFI_IFR_VALUE_OP)) return HiiValue::Other();
  return Evaluator(control).Run(opener.Next());
}

Result<uint64_t> GetQuestionValueById(uint16_t question_id, uint16_t page) {
  const PageRecord* record = GetPageRecord(page);
  if (!record || !record->handle) return Error{EFI_NOT_FOUND};
  uint64_t value = 0;
  const ControlRecord* question = FindQuestion(page, question_id);
  if (!question) return value;

  const EFI_STATUS status = GetVariableRegion(question->variable, GetQuestionOffset(*question),
                                              LowBytes(value, GetQuestionWidth(question->opcode)));
  if (Failed(status)) return Error{status};
  return value;
}

EFI_STATUS UpdateVariableNumber(VariableIndex index, size_t offset, size_t width, uint64_t number) {
  uint64_t present = 0;
  if (!Failed(GetVariableRegion(index, offset, LowBytes(present, width))) &&
      SameBytes(LowBytes(present, width), LowBytes(number, width))) {
    return EFI_SUCCESS;
  }
  return SetVariableRegion(index, offset, LowBytes(number, width));
}

}  // namespace parlen
