#include "ui/controls/text_control.h"

#include <algorithm>
#include <string>

#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "graphics/text/formatted_text.h"
#include "platform/hii_strings.h"

namespace parlen {
namespace {

int WidthOf(std::u16string_view text) {
  return GetTextWidth(StripColorEscapes(text), Screen().font);
}

// Where the second text starts in a row that may fill `width`: in its column, or further left if it
// is too long for that and the prompt leaves room.
int ValueStart(std::u16string_view prompt, std::u16string_view value, int width) {
  const int column = Layout().text_value_x + Layout().text_value_gap;
  const int after_prompt = WidthOf(prompt) + Screen().font.width;
  return std::min(column, std::max(width - WidthOf(value), after_prompt));
}

}  // namespace

EFI_STATUS TextControl::Draw() {
  const ControlState state = Condition();
  if (!IsVisible(state)) return EFI_UNSUPPORTED;
  const auto text = info().opcode.Read<EFI_IFR_TEXT>();
  const std::u16string prompt = GetHiiString(info().handle, text.Statement.Prompt);
  const std::u16string value = GetHiiString(info().handle, text.TextTwo);
  const TextStyle style{.font = Screen().font,
                        .color = state == ControlState::kGrayed ? kGreyedTextColor : kWhite,
                        .flags = text_block::kEllipsis};
  Rect prompt_area = rect();
  if (!value.empty()) {
    const int width = rect().width - Layout().text_right_margin;
    const int start = ValueStart(prompt, value, width);
    prompt_area.width = start - Layout().text_value_gap;
    DrawFormattedText({rect().x + start, rect().y, width - start, rect().height}, value, style);
  }
  return DrawFormattedText(prompt_area, prompt, style);
}

EFI_STATUS TextControl::HandleAction(ActionRecord& action) {
  return action.is_tick() && CountRefreshTick() ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

}  // namespace parlen
