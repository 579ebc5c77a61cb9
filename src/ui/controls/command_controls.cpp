/*
 * Carries out the rows that act at once instead of editing a value. An ActionControl runs its
 * question on Enter, and on ticks it may poll the driver with the same question. A LabelControl
 * merely consumes Enter, and a ResetButtonControl resets its page. Drawing and input both depend
 * on the form's conditions, which are asked anew through the base class.
 */
#include "ui/controls/command_controls.h"

#include <algorithm>

#include "browser/form_callbacks.h"
#include "browser/question.h"
#include "browser/question_access.h"
#include "browser/reset_button.h"
#include "browser/setup_session.h"
#include "graphics/screen.h"
#include "graphics/text/formatted_text.h"
#include "platform/hii_strings.h"

namespace parlen {
namespace {

// A form asks for its action to be polled by putting it under a SUPPRESS_IF that compares with
// this.
constexpr uint16_t kPolledAction = 11;
// The least reload value for a polled action: refresh ticks of 5, or of 0, become 20.
constexpr uint8_t kMinPollTicks = 20;

bool IsEnter(const ActionRecord& action) {
  return action.is_key() && action.Code() == UiAction::kSelect;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the callback may free the original.
void RefreshActionQuestion(const ControlInfo question) {
  if (!question.interactive) return;
  EFI_IFR_TYPE_VALUE value{};
  // The driver receives the id of the prompt string as the value, since an action has none of its
  // own to offer.
  value.string = GetPromptStringId(question.opcode);
  CallConfigAccessCallback(question, EFI_BROWSER_ACTION_CHANGING, EFI_IFR_TYPE_OTHER, &value);
}

}  // namespace

EFI_STATUS ActionControl::Initialize(const ControlInfo& info) {
  poll_countdown_ = info.refresh_ticks;
  return RowControl::Initialize(info);
}

EFI_STATUS ActionControl::Draw() {
  if (!IsVisible(Condition())) return EFI_UNSUPPORTED;
  return DrawTextInBox(PromptRect(), Prompt(), Screen().font, focused(), /*greyed=*/false);
}

EFI_STATUS ActionControl::HandleAction(ActionRecord& action) {
  if (action.is_tick()) return Tick();
  // Requires a key, so a select that comes from the pointer does not run the action.
  if (!IsEnter(action) || !TakesInput()) return EFI_UNSUPPORTED;
  Run();
  return EFI_SUCCESS;
}

void ActionControl::Run() {
  HideMouse();  // The driver may draw on the screen.
  // Noted before the driver is called, because the callback may free this control; for the same
  // reason nothing follows the callback.
  if (info().reset_required) Session().reset_on_setup_exit = true;
  RouteActionConfig(info());
  if (info().interactive) RunQuestionCallback(info(), EFI_BROWSER_ACTION_CHANGED);
}

EFI_STATUS ActionControl::Tick() {
  // With refresh ticks of 0 the first decrement gives 255, so the count runs out on the 256th
  // tick.
  if (--poll_countdown_ != 0) return EFI_UNSUPPORTED;
  // Reloaded before the driver is called, as the control may be gone afterwards.
  poll_countdown_ = info().refresh_ticks;
  if (GetSuppressCompareValue(info()) == kPolledAction) {
    poll_countdown_ = std::max(poll_countdown_, kMinPollTicks);
    RefreshActionQuestion(info());
  }
  return EFI_SUCCESS;
}

EFI_STATUS LabelControl::Draw() {
  const ControlState state = Condition();
  if (!IsVisible(state)) return EFI_UNSUPPORTED;
  // A prompt that is not found is drawn as a single space, so the row still appears.
  return DrawTextInBox(rect(), FindHiiString(info().handle, info().prompt).value_or(u" "),
                       Screen().font, focused(), state == ControlState::kGrayed);
}

EFI_STATUS LabelControl::HandleAction(ActionRecord& action) {
  return IsEnter(action) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS ResetButtonControl::Draw() {
  const ControlState state = Condition();
  if (!IsVisible(state)) return EFI_UNSUPPORTED;
  DrawPrompt(state == ControlState::kGrayed);
  return EFI_SUCCESS;
}

EFI_STATUS ResetButtonControl::HandleAction(ActionRecord& action) {
  // Unlike an action, this takes a select from the pointer as well as from a key. The opcode is
  // checked before it is read as a reset button below.
  if (action.Code() != UiAction::kSelect || !TakesInput() ||
      !info().opcode.Is(EFI_IFR_RESET_BUTTON_OP)) {
    return EFI_UNSUPPORTED;
  }
  return ResetPageToDefaults(info(), info().opcode.Read<EFI_IFR_RESET_BUTTON>().DefaultId);
}

}  // namespace parlen
