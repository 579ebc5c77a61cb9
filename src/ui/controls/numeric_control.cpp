#include "ui/controls/numeric_control.h"

#include "browser/defaults.h"
#include "browser/question.h"
#include "browser/question_access.h"
#include "platform/hii_strings.h"
#include "resources/string_ids.h"
#include "ui/controls/tooltip.h"

namespace parlen {

EFI_STATUS NumericControl::Initialize(const ControlInfo& info) {
  if (const EFI_STATUS status = EditControl::Initialize(info); Failed(status)) return status;
  model_ = NumberModel(info.opcode, attributes());
  buffer().SetCapacity(model_.TextCapacity());
  return EFI_SUCCESS;
}

WideNumber NumericControl::DefaultValue() const {
  const ByteView defaults = GetDefaultVariable(DefaultSet::kStandard, info().variable);
  return model_.FromStored(
      NumberFromBytes(Slice(defaults, GetQuestionOffset(info()), GetQuestionWidth(info().opcode))));
}

void NumericControl::LoadValue() {
  value_ = model_.FromStored(GetQuestionNumber(info()));
  if (!model_.IsInRange(value_)) value_ = model_.Clamp(DefaultValue());
  const bool automatic = attributes().auto_keyword && value_ == DefaultValue();
  buffer().SetText(automatic ? GetOwnString(strings::kAuto) : model_.FormatNumericValue(value_));
}

WideNumber NumericControl::FieldValue() const {
  if (!buffer().changed()) return value_;
  return model_.IsKeyword(buffer().text()) ? DefaultValue()
                                           : model_.ParseNumericText(buffer().text());
}

uint8_t NumericControl::ValueAttribute() const {
  const bool warn = !model_.IsKeyword(buffer().text()) && model_.NeedsWarning(FieldValue());
  return warn ? EFI_LIGHTRED : 0;
}

void NumericControl::StoreValue() {
  const WideNumber value = FieldValue();
  if (!model_.IsInRange(value)) ShowTooltip(GetOwnString(strings::kInputAdjusted));
  CommitQuestionNumber(info(), static_cast<uint64_t>(model_.SnapToStep(model_.Clamp(value))));
}

EFI_STATUS NumericControl::Step(bool up) {
  if (!model_.has_step()) return EFI_UNSUPPORTED;
  if (const auto next = model_.Step(value_, up)) {
    CommitQuestionNumber(info(), static_cast<uint64_t>(*next));
  }
  return EFI_SUCCESS;
}

EFI_STATUS NumericControl::HandleKey(const ActionRecord& action) {
  const bool editing = buffer().editing();
  if (model_.Accepts(action.key.key.UnicodeChar)) return Edit(action);
  switch (const UiAction code = action.Code()) {
    case UiAction::kSelect:
    case UiAction::kEscape:
    case UiAction::kBackspace:
    case UiAction::kDelete:
      return Edit(action);
    case UiAction::kLeft:
    case UiAction::kRight:
    case UiAction::kHome:
    case UiAction::kEnd:
      return editing ? Edit(action) : EFI_UNSUPPORTED;
    case UiAction::kUp:
    case UiAction::kDown:
    case UiAction::kPageUp:
    case UiAction::kPageDown:
      return CommitByEnter();
    case UiAction::kIncrease:
    case UiAction::kDecrease:
      if (!editing) return Step(code == UiAction::kIncrease);
      return model_.is_signed() ? Edit(action) : EFI_UNSUPPORTED;
    case UiAction::kLetter:
    case UiAction::kKeyK:
    case UiAction::kKeyM:
      return EFI_UNSUPPORTED;
    default:
      // A function key goes on to the hot keys, which then find the typed value stored.
      const EFI_STATUS status = CommitByEnter();
      return action.key.key.ScanCode == SCAN_NULL ? status : EFI_UNSUPPORTED;
  }
}

}  // namespace parlen
