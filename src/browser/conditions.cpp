#include "browser/conditions.h"

#include "boot/access.h"
#include "browser/browser_view.h"
#include "browser/expression.h"
#include "browser/question.h"
#include "browser/setup_tables.h"
#include "platform/hii_strings.h"
#include "resources/string_ids.h"

namespace parlen {
namespace {

bool Holds(const ControlInfo& control, const Opcode& condition) {
  const Result<HiiValue> value = EvaluateExpression(control, condition);
  return value && value->IsTrue();
}

// Hiding wins over graying, in whichever order the two are nested.
ControlState ApplyCondition(ControlState state, const ControlInfo& control,
                            const Opcode& condition) {
  if (state == ControlState::kHidden) return state;
  if (condition.Is(EFI_IFR_SUPPRESS_IF_OP, EFI_IFR_DISABLE_IF_OP) && Holds(control, condition)) {
    return ControlState::kHidden;
  }
  if (condition.Is(EFI_IFR_GRAY_OUT_IF_OP) && Holds(control, condition)) {
    return ControlState::kGrayed;
  }
  return state;
}

ControlState StateFromConditions(const ControlInfo& control) {
  ControlState state = ControlState::kShown;
  // A check applies even while its question is hidden.
  if (control.check) {
    if (!Holds(control, control.check)) return state;
    return control.check.Is(EFI_IFR_NO_SUBMIT_IF_OP) ? ControlState::kNoSubmit
                                                     : ControlState::kInconsistent;
  }
  for (const Opcode& condition : GetEnclosingConditions(control)) {
    state = ApplyCondition(state, control, condition);
  }
  return state;
}

ControlState StateFromAccess(ControlAccess access) {
  if (GetAccessLevel() != AccessLevel::kUser) return ControlState::kShown;
  if (access == ControlAccess::kReadOnlyForUser) return ControlState::kGrayed;
  return access == ControlAccess::kHiddenFromUser ? ControlState::kHidden : ControlState::kShown;
}

void RunStorageExpressions(const ControlInfo& control) {
  for (const Opcode& opcode : control.opcode.Descendants()) {
    const bool is_default = opcode.Is(EFI_IFR_VALUE_OP) && opcode.Parent().Is(EFI_IFR_DEFAULT_OP);
    if (!is_default && !opcode.Is(EFI_IFR_READ_OP, EFI_IFR_WRITE_OP)) continue;
    const HiiValue value = EvalStorageExpression(control, opcode);
    if (opcode.Is(EFI_IFR_READ_OP) && value.type != EFI_IFR_TYPE_UNDEFINED) {
      UpdateVariableNumber(control.variable, GetQuestionOffset(control),
                           GetQuestionWidth(control.opcode), value.number);
    }
  }
}

bool ReportFailedCheck(size_t page, ControlKind kind, EFI_STRING_ID title) {
  for (size_t index = 0; const ControlRecord* control = GetPageControl(page, index); ++index) {
    if (control->kind != kind || StateFromConditions(*control) == ControlState::kShown) continue;
    const EFI_STRING_ID error = control->check.Read<EFI_IFR_INCONSISTENT_IF>().Error;
    View().ShowMessage(GetOwnString(title), GetHiiString(control->handle, error));
    return true;
  }
  return false;
}

}  // namespace

ControlState EvaluateControlCondition(const ControlInfo& control) {
  if (control.has_storage_expressions) RunStorageExpressions(control);
  const ControlState state = control.access == ControlAccess::kNone
                                 ? StateFromConditions(control)
                                 : StateFromAccess(control.access);
  return View().FilterControlState(state, control);
}

ControlState EvaluateOptionCondition(const ControlInfo& question, const Opcode& option) {
  ControlState state = ControlState::kShown;
  for (Opcode scope = option.Parent(); scope && !IsQuestion(scope); scope = scope.Parent()) {
    state = ApplyCondition(state, question, scope);
  }
  return state;
}

bool CheckInconsistentControls(uint16_t page) {
  return ReportFailedCheck(page, ControlKind::kInconsistentIf, strings::kInconsistencyError);
}

bool CheckNoSubmitControls() {
  for (size_t page = 0; page < Tables().pages.size(); ++page) {
    if (ReportFailedCheck(page, ControlKind::kNoSubmitIf, strings::kSubmitError)) return true;
  }
  return false;
}

}  // namespace parlen
