#include <algorithm>

#include "boot/access.h"
#include "browser/browser_view.h"
#include "browser/defaults.h"
#include "browser/form_callbacks.h"
#include "browser/question.h"
#include "browser/question_access.h"
#include "browser/saved_orders.h"
#include "browser/setup_actions.h"
#include "browser/setup_session.h"
#include "browser/variable_cache.h"

namespace parlen {
namespace {

using namespace variable_index;

constexpr VariableIndex kVariablesWithoutDefaults[] = {
    kLanguage,    kUserDefaults,     kSetupEngine,      kHddSecurity,
    kLegacyGroup, kDynamicPageCount, kIdlevaultPassword};
// The places that the engine reserves for further lists of its own.
constexpr VariableIndex kReservedVariables[] = {9, 10, 13, 24, 25};

constexpr size_t kQuietBootOffset = offsetof(VyxParlenSetup, quiet_boot);

bool HasDefaults(VariableIndex index) {
  const auto among = [index](std::span<const VariableIndex> list) {
    return std::find(list.begin(), list.end(), index) != list.end();
  };
  return !among(kVariablesWithoutDefaults) && !among(kReservedVariables);
}

void LoadDefaultExpression(const ControlInfo& control) {
  const Result<Bytes> value = EvaluateDefaultExpression(control);
  if (!value) return;
  SetVariableRegion(control.variable, GetQuestionOffset(control), *value);
  SetDefaultRegion(DefaultSet::kStandard, control.variable, GetQuestionOffset(control), *value);
}

void LoadQuestionDefault(DefaultSet set, const ControlInfo& control) {
  const VariableIndex index = control.variable;
  const size_t offset = GetQuestionOffset(control);
  const size_t width = GetValueWidth(control.opcode);
  if (index == kSetupEngine && width != 0) {
    const ByteView quiet_boot = Slice(GetDefaultVariable(set, index), kQuietBootOffset, 1);
    CopyVariableRegion(index, kQuietBootOffset, quiet_boot);
    if (offset < kQuietBootOffset) return;  // A password.
  }

  const EFI_BROWSER_ACTION action = set == DefaultSet::kStandard
                                        ? EFI_BROWSER_ACTION_DEFAULT_STANDARD
                                        : EFI_BROWSER_ACTION_DEFAULT_MANUFACTURING;
  const bool answered =
      control.interactive && RunQuestionCallback(control, action) != EFI_UNSUPPORTED;
  if (control.has_default_expression) return LoadDefaultExpression(control);

  const ByteView defaults = GetDefaultVariable(set, index);
  if (answered || width == 0 || !HasDefaults(index) || !Holds(defaults, offset, width)) return;
  if (IsOrderVariable(index)) {
    LoadDefaultOrder(set, index);
  } else {
    CopyVariableRegion(index, offset, defaults.subspan(offset, width));
  }
  if (control.interactive) RunQuestionCallback(control, EFI_BROWSER_ACTION_CHANGED);
}

}  // namespace

EFI_STATUS LoadDefaults(DefaultSet set, const DefaultsQuestion* question) {
  if (question && !View().Confirm(question->title, question->text)) return EFI_ABORTED;
  ForEachQuestion([set](const ControlInfo& control) { LoadQuestionDefault(set, control); });
  RestoreLegacyGroupCount();
  Session().NoteChange();
  Session().reset_on_setup_exit = true;
  HookAfterLoadDefaults();
  View().RedrawEverything();
  View().CloseEditor();
  return EFI_SUCCESS;
}

}  // namespace parlen
