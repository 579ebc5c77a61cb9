#include "ui/controls/row_control.h"

#include "browser/question_access.h"
#include "graphics/screen.h"
#include "graphics/text/formatted_text.h"
#include "platform/hii_strings.h"
#include "ui/application.h"
#include "ui/simple_layers.h"

namespace parlen {

EFI_STATUS RowControl::Initialize(const ControlInfo& info) {
  refresh_countdown_ = info.refresh_ticks;
  return ControlBase::Initialize(info);
}

std::u16string RowControl::Prompt() const { return GetHiiString(info().handle, info().prompt); }

Rect RowControl::PromptRect() const {
  const int height = Layout().row_height;
  return {rect().x, rect().y + (rect().height - height) / 2, Layout().submenu_item_width, height};
}

Rect RowControl::ValueRect() const {
  const Rect prompt = PromptRect();
  return {prompt.right() + Layout().value_button_gap, prompt.y, Layout().value_column_width,
          prompt.height};
}

void RowControl::DrawMarker() const {
  AddRowIconLayer({Layout().frame_rect(FrameType::kMain).x, PromptRect().y}, Layout().row_height);
}

void RowControl::DrawPrompt(bool grayed) const {
  DrawMarker();
  DrawTextInBox(PromptRect(), Prompt(), Screen().font, focused(), grayed);
}

bool RowControl::CountRefreshTick() {
  if (refresh_countdown_ == 0 || --refresh_countdown_ > 0) return false;
  refresh_countdown_ = info().refresh_ticks;
  return true;
}

EFI_STATUS RowControl::RefreshValueOnTick() {
  if (info().refresh_ticks == 0 || IsPageEditActive() || !CountRefreshTick())
    return EFI_UNSUPPORTED;
  return RefreshControlValue(info());
}

UiAction RowControl::CodeInRow(const ActionRecord& action) const {
  return action.is_key() || action.IsPointerIn(rect()) ? action.Code() : UiAction::kNone;
}

}  // namespace parlen
