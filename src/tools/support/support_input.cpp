// How the support-request form answers keys and the pointer.
#include "graphics/screen.h"
#include "tools/support/support_form.h"
#include "ui/modal_loop.h"

namespace parlen {
namespace {

bool IsEscape(const ActionRecord& action) {
  return (action.is_key() || action.is_pointer()) && action.Code() == UiAction::kEscape;
}

bool IsPress(const ActionRecord& action) {
  return action.is_pointer() && action.Code() == UiAction::kPointerPress;
}

bool IsTab(const ActionRecord& action) {
  return action.is_key() && action.Code() == UiAction::kNextField;
}

// The key as the editors take it: a typed character, or the code of an editing
// key.
std::pair<UiAction, char16_t> EditingKey(const ActionRecord& action) {
  const EFI_INPUT_KEY& key = action.key.key;
  if (key.ScanCode == 0 && IsTypedCharacter(key.UnicodeChar)) {
    return {UiAction::kNone, key.UnicodeChar};
  }
  return {action.Code(), 0};
}

}  // namespace

EFI_STATUS SupportRequestForm::HandleAction(ActionRecord& action) {
  if (const EFI_STATUS status = DialogWindow::HandleAction(action); status != EFI_UNSUPPORTED) {
    return status;
  }
  if (!built_ || action.is_tick()) return EFI_UNSUPPORTED;
  if (issues_->open()) return HandleIssueListAction(action);
  for (const auto& handle :
       {&SupportRequestForm::HandleIssueButton, &SupportRequestForm::HandleButtons,
        &SupportRequestForm::HandleDescription}) {
    const EFI_STATUS status = (this->*handle)(action);
    if (status == EFI_SUCCESS || status == EFI_ABORTED) return close_ ? EFI_ABORTED : status;
  }
  for (size_t field = 0; field < kFieldCount; ++field) {
    const EFI_STATUS status = HandleField(field, action);
    if (status == EFI_SUCCESS || status == EFI_ABORTED) return status;
  }
  if (HandleHint(action) == EFI_SUCCESS) return EFI_SUCCESS;
  return IsEscape(action) ? EFI_ABORTED : EFI_UNSUPPORTED;
}

Button* SupportRequestForm::FocusedButton() const {
  switch (focus_.element) {
    case FormElement::kAttach:
      return attach_.get();
    case FormElement::kDelete:
      return delete_.get();
    case FormElement::kSubmit:
      return submit_.get();
    case FormElement::kCancel:
      return cancel_.get();
    default:
      return nullptr;
  }
}

void SupportRequestForm::MoveFocus(FormFocus focus) {
  if (focus.element == FormElement::kDelete && !attachment_) {
    focus = NextFocus(focus, false);
  }
  focus_ = focus;
  if (focus_.element == FormElement::kField) fields_[focus_.field]->ScrollToCaret();
}

EFI_STATUS SupportRequestForm::HandleIssueButton(ActionRecord& action) {
  if (issue_button_->HandleAction(action) == EFI_SUCCESS) return EFI_SUCCESS;
  if (focus_.element != FormElement::kIssueButton || !action.is_key()) return EFI_UNSUPPORTED;
  const UiAction code = action.Code();
  if (code == UiAction::kNextField) {
    MoveFocus(NextFocus(focus_, attachment_.has_value()));
    return EFI_SUCCESS;
  }
  if (code == UiAction::kSelect) {
    issues_->Open();
    return EFI_SUCCESS;
  }
  return issues_->StepChoice(code) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

std::optional<size_t> SupportRequestForm::ListRowAt(Point at) const {
  const int right = list_bar_ ? list_bar_->rect().x - layout_.list_inset2 : list_rect_.right();
  const Rect text{list_rect_.x, list_rect_.y + layout_.list_inset, right - list_rect_.x,
                  list_lines_ * layout_.text_font.line_height()};
  if (!IsPointInRect(text, at)) return std::nullopt;
  int line = (at.y - text.y) / layout_.text_font.line_height();
  for (size_t row = issues_->top(); row <= issues_->bottom(); ++row) {
    line -= static_cast<int>(std::max<size_t>(list_rows_[row].size(), 1));
    if (line < 0) return row;
  }
  return std::nullopt;
}

// While the list is open nothing else takes an action: Esc and a click
// elsewhere close it.
EFI_STATUS SupportRequestForm::HandleIssueListAction(ActionRecord& action) {
  if (action.is_key()) {
    const UiAction code = action.Code();
    if (!issues_->HandleListKey(code)) return EFI_UNSUPPORTED;
    if (!issues_->open()) focus_ = {.element = FormElement::kIssueButton};
    return EFI_SUCCESS;
  }
  if (!action.is_pointer()) return EFI_UNSUPPORTED;
  const UiAction code = action.Code();
  if (code == UiAction::kEscape || (IsPress(action) && !action.IsPointerIn(list_rect_))) {
    issues_->Close();
    return EFI_SUCCESS;
  }
  if (list_bar_ && list_bar_->HandleAction(action) == EFI_SUCCESS) return EFI_SUCCESS;
  const std::optional<size_t> row = ListRowAt(action.position());
  if (!row) return EFI_UNSUPPORTED;
  issues_->Highlight(*row);
  if (IsPress(action) && issues_->ChooseHighlighted()) {
    focus_ = {.element = FormElement::kIssueButton};
  }
  return EFI_SUCCESS;
}

EFI_STATUS SupportRequestForm::HandleButtons(ActionRecord& action) {
  const struct {
    Button* button;
    FormElement element;
  } buttons[] = {{submit_.get(), FormElement::kSubmit},
                 {cancel_.get(), FormElement::kCancel},
                 {attach_.get(), FormElement::kAttach},
                 {delete_.get(), FormElement::kDelete}};
  for (const auto& each : buttons) {
    if (each.element == FormElement::kDelete && !attachment_) continue;
    // Enter is the focused button's alone, even while the pointer rests on
    // another.
    if (action.is_key() && focus_.element != each.element) continue;
    if (IsPress(action) && action.IsPointerIn(each.button->rect())) {
      focus_ = {.element = each.element};
    }
    // The press may open boxes that run loops of their own, or close the form.
    if (each.button->HandleAction(action) == EFI_SUCCESS) return EFI_SUCCESS;
    if (focus_.element == each.element && IsTab(action)) {
      MoveFocus(NextFocus(focus_, attachment_.has_value()));
      return EFI_SUCCESS;
    }
  }
  return EFI_UNSUPPORTED;
}

EFI_STATUS SupportRequestForm::HandleField(size_t index, ActionRecord& action) {
  FieldEditor& field = *fields_[index];
  const Rect box = field_boxes_[index];
  if (action.is_pointer()) {
    if (action.Code() == UiAction::kEscape) return EFI_ABORTED;
    if (!IsPress(action) || !action.IsPointerIn(box)) return EFI_UNSUPPORTED;
    focus_ = {.element = FormElement::kField, .field = uint8_t(index), .by_pointer = true};
    field.PlaceCaretAt(action.pointer.x - box.x - layout_.field_inset);
    return EFI_SUCCESS;
  }
  if (!action.is_key() || focus_.element != FormElement::kField || focus_.field != index) {
    return EFI_UNSUPPORTED;
  }
  if (IsTab(action)) {
    MoveFocus(NextFocus(focus_, attachment_.has_value()));
    return EFI_SUCCESS;
  }
  if (action.Code() == UiAction::kEscape) return EFI_ABORTED;
  const auto [code, character] = EditingKey(action);
  if (!field.HandleKey(code, character)) return EFI_UNSUPPORTED;
  focus_.by_pointer = false;
  field.ScrollToCaret();
  return EFI_SUCCESS;
}

EFI_STATUS SupportRequestForm::HandleDescription(ActionRecord& action) {
  if (action.is_pointer()) {
    if (action.Code() == UiAction::kEscape) return EFI_ABORTED;
    if (!action.IsPointerIn(description_box_)) return EFI_UNSUPPORTED;
    if (description_->scrolls() && description_bar_->HandleAction(action) == EFI_SUCCESS) {
      return EFI_SUCCESS;
    }
    if (!IsPress(action)) return EFI_UNSUPPORTED;
    focus_ = {.element = FormElement::kDescription, .by_pointer = true};
    const int inset = layout_.description_inset;
    description_->PlaceCaretAt(action.position() - description_box_.origin() - Point{inset, inset});
    return EFI_SUCCESS;
  }
  if (!action.is_key() || focus_.element != FormElement::kDescription) return EFI_UNSUPPORTED;
  if (IsTab(action)) {
    MoveFocus(NextFocus(focus_, attachment_.has_value()));
    return EFI_SUCCESS;
  }
  if (action.Code() == UiAction::kEscape) return EFI_ABORTED;
  const auto [code, character] = EditingKey(action);
  if (!description_->HandleKey(code, character)) return EFI_UNSUPPORTED;
  focus_.by_pointer = false;
  return EFI_SUCCESS;
}

EFI_STATUS SupportRequestForm::HandleHint(const ActionRecord& action) {
  if (!action.is_pointer()) return EFI_UNSUPPORTED;
  const bool over = action.IsPointerIn(hint_box_);
  if (over == hint_hover_) return EFI_UNSUPPORTED;
  hint_hover_ = over;
  return EFI_SUCCESS;
}

void SupportRequestForm::OnDescriptionScroll(const ScrollNotification& notification) {
  description_->Scroll(notification);
}

void SupportRequestForm::OnIssueListScroll(const ScrollNotification& notification) {
  issues_->Scroll(notification);
}

EFI_STATUS RunMailForm(EFI_HII_HANDLE monitor_package) {
  SupportRequestForm form(monitor_package);
  const EFI_STATUS status = RunModalLoop(form, [&] { return form.closed(); });
  return status == EFI_OUT_OF_RESOURCES ? status : EFI_SUCCESS;
}

}  // namespace parlen
