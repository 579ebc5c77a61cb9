/*
 * Holds what controls have in common: their rectangle, focus, statement record, cached condition
 * and refresh countdown. Initialize stores the record on which Condition and the countdown rely.
 * Derived classes pick among the protected bodies for focus and size, and draw their popups
 * through DrawPopup.
 */
#include "ui/controls/control_base.h"

#include "browser/conditions.h"
#include "graphics/screen.h"
#include "ui/draw_pass.h"

namespace parlen {

EFI_STATUS ControlBase::Initialize(const ControlInfo& info) {
  if (!info.opcode || !info.active) return EFI_UNSUPPORTED;
  info_ = info;
  refresh_countdown_ = info.refresh_ticks;
  return EFI_SUCCESS;
}

EFI_STATUS ControlBase::SetFocus(bool focus) {
  return focus == focused_ ? EFI_UNSUPPORTED : StoreFocusFlag(focus);
}

void ControlBase::SetPosition(Point position) { rect_ = Rect::At(position, rect_.size()); }

void ControlBase::SetDimensions(Size size) { SetExactDimensions(size); }

// Goes through the virtual setters, so a class that pads its size ends up with a taller rectangle
// than the one given.
void ControlBase::SetRect(Rect rect) {
  SetDimensions(rect.size());
  SetPosition(rect.origin());
}

ControlState ControlBase::Condition() const {
  if (!info_.opcode) return ControlState::kShown;
  // Pass 0 never uses the stored answer, so outside a numbered pass each call evaluates again.
  const uint32_t pass = DrawPass::Current();
  // Storage expressions write as they are evaluated, so no run of them is left out.
  if (pass == 0 || pass != condition_pass_ || info_.has_storage_expressions) {
    condition_ = EvaluateControlCondition(info_);
    condition_pass_ = pass;
  }
  return condition_;
}

EFI_STATUS ControlBase::StoreFocusFlag(bool focus) {
  focused_ = focus;
  return EFI_SUCCESS;
}

EFI_STATUS ControlBase::SetFocusWhenShown(bool focus) {
  // Only gaining the focus can be refused; giving it up succeeds even when the control has since
  // been hidden or greyed.
  if (focus && !focused_ && Condition() != ControlState::kShown) return EFI_UNSUPPORTED;
  return StoreFocusFlag(focus);
}

bool ControlBase::DrawPopup(ObjectBase* popup) {
  if (!popup) return false;
  if (!Failed(popup->Draw())) return true;
  // May destroy the popup, so the pointer must not be used after it.
  ClosePopup();
  return false;
}

bool ControlBase::CountRefreshTick() {
  // An interval of 0 never fires. With 3 ticks the third call returns true, then the sixth.
  if (refresh_countdown_ == 0) return false;
  if (--refresh_countdown_ > 0) return false;
  refresh_countdown_ = info_.refresh_ticks;
  return true;
}

void ControlBase::SetPaddedDimensions(Size size) {
  size.height += Layout().item_top_margin + Layout().item_bottom_margin;
  SetExactDimensions(size);
}

}  // namespace parlen
