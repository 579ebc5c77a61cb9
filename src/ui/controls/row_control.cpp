#include "ui/controls/row_control.h"

#include "browser/question_access.h"
#include "graphics/screen.h"
#include "graphics/text/formatted_text.h"
#include "platform/hii_strings.h"
#include "ui/application.h"
#include "ui/simple_layers.h"

namespace parlen {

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

EFI_STATUS RowControl::RefreshValueOnTick() {
  const bool due = info().refresh_ticks != 0 && !IsPageEditActive() && CountRefreshTick();
  return due ? RefreshControlValue(info()) : EFI_UNSUPPORTED;
}

UiAction RowControl::CodeInRow(const ActionRecord& action) const {
  return action.is_key() || action.IsPointerIn(rect()) ? action.Code() : UiAction::kNone;
}

}  // namespace parlen
