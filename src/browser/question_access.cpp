#include "browser/question_access.h"

#include "browser/expression.h"
#include "browser/form_callbacks.h"
#include "browser/form_sets.h"
#include "browser/question.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "browser/variable_storage.h"
#include "platform/hii_strings.h"

namespace parlen {
namespace {

bool IsKeptInClock(const Opcode& question) {
  return question.Is(EFI_IFR_DATE_OP, EFI_IFR_TIME_OP) &&
         (question.Read<EFI_IFR_DATE>().Flags & EFI_QF_DATE_STORAGE) != 0;
}

// Nothing when storage does not have all of it.
std::optional<Bytes> ReadStoredRegion(VariableIndex index, size_t offset, size_t width) {
  const VariableRecord record = *GetVariableRecord(index);
  if (!IsNvramVariable(index, record)) {
    if (offset + width > record.size) return std::nullopt;
    const Result<StoredValue> region = ReadVariableThroughConfig(record, offset, width);
    return region ? std::optional(region->data) : std::nullopt;
  }
  const Result<Bytes> whole = GetSetupVariable(index);
  if (!whole || !Holds(*whole, offset, width)) return std::nullopt;
  const ByteView region = Slice(ByteView(*whole), offset, width);
  return Bytes(region.begin(), region.end());
}

}  // namespace

Bytes GetQuestionValue(const ControlInfo& control) {
  Bytes value(GetValueWidth(control.opcode));
  GetVariableRegion(control.variable, GetQuestionOffset(control), value);
  return value;
}

uint64_t GetQuestionNumber(const ControlInfo& control) {
  return NumberFromBytes(GetQuestionValue(control));
}

EFI_STATUS CommitQuestionNumber(const ControlInfo& control, uint64_t value) {
  return CommitQuestionValue(control, BytesOf(value));
}

EFI_STATUS CommitQuestionText(const ControlInfo& control, std::u16string_view text) {
  return CommitQuestionValue(control, ElementBytes(text));
}

EFI_STATUS RefreshControlValue(const ControlInfo& control) {
  const VariableIndex index = control.variable;
  const VariableRecord* record = GetVariableRecord(index);
  const size_t width = GetValueWidth(control.opcode);
  if (!record || width == 0) return EFI_UNSUPPORTED;
  if (IsKeptInClock(control.opcode)) return EFI_SUCCESS;

  // The working copies of these are not in the form in which they are stored.
  const bool comparable =
      !record->cache_only && index != variable_index::kLanguage && !IsOrderVariable(index);
  if (comparable) {
    const size_t offset = GetQuestionOffset(control);
    const std::optional<Bytes> stored = ReadStoredRegion(index, offset, width);
    if (!stored) return EFI_SUCCESS;
    if (*stored != GetQuestionValue(control)) {
      AdoptStoredRegion(index, offset, *stored);
      return EFI_SUCCESS;
    }
  }
  if (control.interactive) RunQuestionCallback(control, EFI_BROWSER_ACTION_RETRIEVE);
  return EFI_SUCCESS;
}

EFI_STATUS RouteActionConfig(const ControlInfo& control) {
  if (!control.opcode) return EFI_UNSUPPORTED;
  const EFI_STRING_ID id = control.opcode.Read<EFI_IFR_ACTION>().QuestionConfig;
  if (!control.opcode.Is(EFI_IFR_ACTION_OP) || id == 0) return EFI_SUCCESS;
  const std::u16string configuration = GetHiiString(control.handle, id);
  if (configuration.empty()) return EFI_SUCCESS;

  const EFI_STATUS status = RouteConfig(configuration);
  FinishPageUpdates();
  return status;
}

Result<Bytes> EvaluateDefaultExpression(const ControlInfo& control) {
  for (const Opcode& opcode : control.opcode.Descendants()) {
    if (!opcode.Is(EFI_IFR_VALUE_OP) || !opcode.Parent().Is(EFI_IFR_DEFAULT_OP)) continue;
    const Result<HiiValue> result = EvaluateExpression(control, opcode);
    if (!result) return result.error();
    if (!result->IsScalar() && !result->text) return Error{EFI_UNSUPPORTED};

    Bytes value(GetValueWidth(control.opcode));
    CopyBytes(value, result->text ? ElementBytes(*result->text) : BytesOf(result->number));
    return value;
  }
  return Error{EFI_NOT_FOUND};
}

bool NeedsPasswordEncoding(const ControlInfo& control) {
  return control.variable == variable_index::kSetupEngine ||
         control.variable == variable_index::kHddSecurity ||
         control.variable == variable_index::kIdlevaultPassword;
}

}  // namespace parlen
