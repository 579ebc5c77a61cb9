#include "browser/form_parser.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "browser/question.h"
#include "browser/question_defaults.h"

namespace parlen {
namespace {

// The scope of a GUID opcode that holds questions whose offset and size count bits.
constexpr EFI_GUID kBitFieldGuid = Guid("82DDD68B-9163-4187-9B27-20A8FD60A71D");

constexpr uint8_t kRefreshTicksPerSecond = 5;
constexpr uint8_t kStoredInClock = 0x10;
// An ACTION whose condition compares with this is refreshed on every tick.
constexpr uint16_t kLiveActionValue = 11;

struct KindOfOpcode {
  uint8_t code;
  ControlKind kind;
};

constexpr KindOfOpcode kKinds[] = {
    {EFI_IFR_REF_OP, ControlKind::kRef},
    {EFI_IFR_TEXT_OP, ControlKind::kText},
    {EFI_IFR_DATE_OP, ControlKind::kDate},
    {EFI_IFR_TIME_OP, ControlKind::kTime},
    {EFI_IFR_ONE_OF_OP, ControlKind::kOneOf},
    {EFI_IFR_SUBTITLE_OP, ControlKind::kSubtitle},
    {EFI_IFR_INCONSISTENT_IF_OP, ControlKind::kInconsistentIf},
    {EFI_IFR_CHECKBOX_OP, ControlKind::kCheckbox},
    {EFI_IFR_NUMERIC_OP, ControlKind::kNumeric},
    {EFI_IFR_PASSWORD_OP, ControlKind::kPassword},
    {EFI_IFR_ORDERED_LIST_OP, ControlKind::kOrderedList},
    {EFI_IFR_STRING_OP, ControlKind::kString},
    {EFI_IFR_NO_SUBMIT_IF_OP, ControlKind::kNoSubmitIf},
    {EFI_IFR_ACTION_OP, ControlKind::kAction},
    {EFI_IFR_RESET_BUTTON_OP, ControlKind::kResetButton},
    {EFI_IFR_RULE_OP, ControlKind::kRule},
    {EFI_IFR_LOCKED_OP, ControlKind::kPlaceholder},
    {EFI_IFR_MODAL_TAG_OP, ControlKind::kPlaceholder},
};

// Nothing for an opcode that gets no record.
std::optional<ControlKind> KindOf(const Opcode& opcode) {
  const uint8_t code = opcode.code();
  if (code == EFI_IFR_CHECKBOX_OP) return GetCheckboxKind(opcode);
  for (const KindOfOpcode& row : kKinds) {
    if (row.code == code) return row.kind;
  }
  return std::nullopt;
}

bool IsCheck(const Opcode& opcode) {
  return opcode.Is(EFI_IFR_INCONSISTENT_IF_OP, EFI_IFR_NO_SUBMIT_IF_OP);
}

bool IsBitFieldScope(const Opcode& opcode) {
  return opcode.Is(EFI_IFR_GUID_OP) && opcode.Read<EFI_IFR_GUID>().Guid == kBitFieldGuid;
}

// Returns the number of bits. A number's flags count them, and its limits are 32 bits wide: it gets
// the flags of an ordinary number of that size.
uint8_t UnpackBitField(const Opcode& question) {
  if (!question.Is(EFI_IFR_ONE_OF_OP, EFI_IFR_NUMERIC_OP)) return 1;
  struct BitFlags {
    uint8_t bits : 6, display : 2;
  };
  struct NumberFlags {
    uint8_t size : 2, unused : 2, display : 2, more_unused : 2;
  };
  constexpr size_t kFlags = offsetof(EFI_IFR_NUMERIC, Flags);
  const auto flags = question.Read<BitFlags>(kFlags);
  question.Write(NumberFlags{.size = EFI_IFR_TYPE_NUM_SIZE_32, .display = flags.display}, kFlags);
  return flags.bits;
}

// Follows a walk in opcode order, and knows the outermost open scope of one sort.
class OutermostScope {
 public:
  explicit OutermostScope(bool (*is_of_sort)(const Opcode&)) : is_of_sort_(is_of_sort) {}

  void Visit(const Opcode& opcode) {
    if (!scope_.Contains(opcode)) scope_ = is_of_sort_(opcode) ? opcode : Opcode();
  }
  // For a walk that begins inside other scopes.
  void StartAt(const Opcode& opcode) {
    for (Opcode outer = opcode.Parent(); outer; outer = outer.Parent()) {
      if (is_of_sort_(outer)) scope_ = outer;
    }
  }
  const Opcode& get() const { return scope_; }

 private:
  bool (*is_of_sort_)(const Opcode&);
  Opcode scope_;
};

class FormParser {
 public:
  FormParser(const FormMap& forms, VarStoreMap& stores, PageRecord& page)
      : forms_(forms), stores_(stores), page_(page) {}

  void Parse(const Opcode& form) {
    condition_.StartAt(form);
    for (Opcode opcode = form.Next(); form.Contains(opcode); opcode = opcode.Next()) {
      condition_.Visit(opcode);
      bit_fields_.Visit(opcode);
      const std::optional<ControlKind> kind = KindOf(opcode);
      if (!kind) continue;
      locked_ |= opcode.Is(EFI_IFR_LOCKED_OP);
      page_.modal |= opcode.Is(EFI_IFR_MODAL_TAG_OP);
      ControlRecord& control = AddControl(opcode, *kind, condition_.get());
      // What a subtitle's scope holds are controls of their own.
      if (*kind == ControlKind::kSubtitle || *kind == ControlKind::kPlaceholder) continue;
      if (IsQuestion(opcode)) ParseQuestion(control);
      ParseScope(control);
      AddChecksInside(opcode);
      opcode = opcode.ScopeEnd();
    }
  }

 private:
  ControlRecord& AddControl(const Opcode& opcode, ControlKind kind, const Opcode& condition) {
    ControlRecord& control = page_.controls.emplace_back();
    control.handle = page_.handle;
    control.kind = kind;
    (IsCheck(opcode) ? control.check : control.opcode) = opcode;
    control.condition = condition;
    control.page = page_.number;
    control.read_only = locked_;
    control.help = GetHelpStringId(opcode);
    control.prompt = opcode.Is(EFI_IFR_TEXT_OP, EFI_IFR_SUBTITLE_OP)
                         ? opcode.Read<EFI_IFR_TEXT>().Statement.Prompt
                         : GetPromptStringId(opcode);
    if (kind == ControlKind::kResetButton) {
      control.question_id = opcode.Read<EFI_IFR_RESET_BUTTON>().DefaultId;
    } else if (kind == ControlKind::kRule) {
      control.question_id = opcode.Read<EFI_IFR_RULE>().RuleId;
      control.condition = opcode.has_scope() ? opcode.Next() : Opcode();
    }
    return control;
  }

  void ParseQuestion(ControlRecord& question) {
    const Opcode& opcode = question.opcode;
    const EFI_IFR_QUESTION_HEADER header = GetQuestionHeader(opcode);
    question.question_id = header.QuestionId;
    question.reset_required = header.Flags & EFI_IFR_FLAG_RESET_REQUIRED;
    question.interactive = header.Flags & EFI_IFR_FLAG_CALLBACK;
    question.read_only |= (header.Flags & EFI_IFR_FLAG_READ_ONLY) || bit_fields_.get();
    question.refresh_ticks = OwnRefreshTicks(question);
    const uint8_t bits = bit_fields_.get() ? UnpackBitField(opcode) : 0;
    ParseQuestionDefaults(question);

    if (question.kind == ControlKind::kRef) {
      const auto ref = opcode.Read<EFI_IFR_REF4>();
      question.destination_page = forms_.GetPageOfForm(ref.FormId);
      question.destination_question = ref.QuestionId;
      // A link has no value, unless it has a default: that must not land in somebody's variable.
      if (question.default_width == 0 && !question.has_default_expression) return;
    }
    question.variable = bit_fields_.get() ? stores_.GetBitFieldVariable(opcode, bits)
                                          : stores_.GetQuestionVariable(opcode);
  }

  static uint8_t OwnRefreshTicks(const ControlInfo& question) {
    if (question.kind == ControlKind::kAction) {
      return GetSuppressCompareValue(question) == kLiveActionValue ? 1 : 0;
    }
    const bool shows_clock =
        question.opcode.Is(EFI_IFR_DATE_OP, EFI_IFR_TIME_OP) &&
        (question.opcode.Read<EFI_IFR_DATE>().Flags & EFI_QF_DATE_STORAGE) == kStoredInClock;
    return shows_clock ? kRefreshTicksPerSecond : 0;
  }

  void ParseScope(ControlInfo& control) const {
    for (const Opcode& inner : control.opcode.Descendants()) {
      switch (inner.code()) {
        case EFI_IFR_LOCKED_OP:
          control.read_only = true;
          break;
        case EFI_IFR_REFRESH_OP:
          control.refresh_ticks = static_cast<uint8_t>(std::min(
              inner.Read<EFI_IFR_REFRESH>().RefreshInterval * kRefreshTicksPerSecond, UINT8_MAX));
          break;
        case EFI_IFR_REFRESH_ID_OP:
          control.has_refresh_id = true;
          break;
        case EFI_IFR_VARSTORE_DEVICE_OP:
          if (control.device_path == 0) {
            control.device_path = inner.Read<EFI_IFR_VARSTORE_DEVICE>().DevicePath;
          }
          break;
        case EFI_IFR_MAP_OP:
        case EFI_IFR_READ_OP:
        case EFI_IFR_WRITE_OP:
          control.has_storage_expressions = page_.standard_map;
          break;
        default:
          break;
      }
    }
  }

  // The conditions around the question do not count for these: a hidden question is checked too.
  void AddChecksInside(const Opcode& question) {
    OutermostScope condition(IsCondition);
    for (const Opcode& inner : question.Descendants()) {
      condition.Visit(inner);
      if (IsCheck(inner)) AddControl(inner, *KindOf(inner), condition.get());
    }
  }

  const FormMap& forms_;
  VarStoreMap& stores_;
  PageRecord& page_;
  OutermostScope condition_{IsCondition};
  OutermostScope bit_fields_{IsBitFieldScope};
  bool locked_ = false;
};

}  // namespace

void ParseFormOpcodes(const Opcode& form, const FormMap& forms, VarStoreMap& stores,
                      PageRecord& page) {
  size_t records = 0;
  for (const Opcode& opcode : form.Descendants()) records += KindOf(opcode).has_value();
  page.controls.reserve(records);
  FormParser(forms, stores, page).Parse(form);
}

}  // namespace parlen
