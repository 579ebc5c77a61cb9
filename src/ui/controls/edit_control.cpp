#include "ui/controls/edit_control.h"

#include "browser/question.h"
#include "platform/hii_strings.h"
#include "platform/languages.h"
#include "ui/application.h"

namespace parlen {

EFI_STATUS EditControl::Initialize(const ControlInfo& info) {
  attributes_ = ParsePromptAttributes(
      GetHiiString(info.handle, GetPromptStringId(info.opcode), kDefaultLanguage));
  return RowControl::Initialize(info);
}

EFI_STATUS EditControl::SetFocus(bool focus) {
  if (!focus) ClosePopup();
  return RowControl::SetFocus(focus);
}

void EditControl::ClosePopup() {
  buffer_.EndEdit();
  set_popup_open(false);
}

EFI_STATUS EditControl::Draw() {
  const ControlState state = Condition();
  if (!IsVisible(state)) return EFI_UNSUPPORTED;
  const bool grayed = state == ControlState::kGrayed;
  if (!buffer_.editing()) LoadValue();
  // During an edit the frame is not erased, and the marker would darken with every draw.
  if (!popup_open()) DrawPrompt(grayed);
  const uint8_t attribute = grayed ? EFI_LIGHTGRAY : ValueAttribute();
  return TakesInput() ? view_.DrawActive(ValueRect(), attribute)
                      : view_.DrawIdle(ValueRect(), attribute);
}

EFI_STATUS EditControl::HandleAction(ActionRecord& action) {
  if (action.is_tick()) {
    const bool blinked = TakesInput() && view_.Tick();
    const EFI_STATUS status = RefreshValueOnTick();
    return blinked ? EFI_SUCCESS : status;
  }
  if (!TakesInput()) return EFI_UNSUPPORTED;

  const bool was_editing = buffer_.editing();
  if (!was_editing) LoadValue();
  EFI_STATUS status = EFI_UNSUPPORTED;
  if (action.is_key()) {
    status = HandleKey(action);
  } else if (action.Code() == UiAction::kPointerPress) {
    status = HandlePress(action);
  }
  set_popup_open(buffer_.editing());
  // Some keys act and are passed on all the same.
  const bool may_have_acted =
      action.is_key() ? was_editing || buffer_.editing() : was_editing != buffer_.editing();
  if (may_have_acted && SetupApplication()) SetupApplication()->RequestDraw();
  return status;
}

EFI_STATUS EditControl::HandlePress(const ActionRecord& action) {
  if (!action.IsPointerIn(ValueRect())) {
    CommitByEnter();
    return EFI_UNSUPPORTED;
  }
  buffer_.MoveCaretTo(view_.IndexAt(ValueRect(), action.pointer.x));
  return EFI_SUCCESS;
}

EFI_STATUS EditControl::Edit(const ActionRecord& action) {
  const UiAction code = action.Code();
  const bool was_editing = buffer_.editing();
  if (code == UiAction::kSelect) return Commit();
  if (code == UiAction::kEscape) {
    buffer_.CancelEdit();
    return was_editing ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }
  if (buffer_.ApplyEditingKey(code)) {
    const bool erases = code == UiAction::kBackspace || code == UiAction::kDelete;
    const bool passed_on =
        code == UiAction::kHome || code == UiAction::kEnd || (erases && !was_editing);
    return passed_on ? EFI_UNSUPPORTED : EFI_SUCCESS;
  }
  const char16_t character = action.key.key.UnicodeChar;
  if (action.key.key.ScanCode != SCAN_NULL || character < u' ') return EFI_UNSUPPORTED;
  buffer_.Insert(character);
  return EFI_SUCCESS;
}

EFI_STATUS EditControl::CommitByEnter() { return buffer_.editing() ? Commit() : EFI_UNSUPPORTED; }

EFI_STATUS EditControl::Commit() {
  set_popup_open(false);  // The driver may show a box, or rebuild the page.
  StoreValue();
  buffer_.EndEdit();
  return EFI_SUCCESS;
}

}  // namespace parlen
