#include "ui/dialogs/picker_panel.h"

#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "graphics/text/formatted_text.h"
#include "platform/hii_strings.h"
#include "resources/string_ids.h"
#include "ui/simple_layers.h"

namespace parlen {
namespace {

constexpr int kFontGrowth = 2;
constexpr BoxStyle kBox = {.flags = box_style::kRectangle | box_style::kFill,
                           .border = 0x3F3F3F,
                           .inner_border = 0x969696,
                           .fill = 0x2A2A2A};
constexpr ButtonPalette kArrowPalette = {.outer_border = kBox.border,
                                         .inner_border = 0x666565,
                                         .glyph = 0x9B9B9B,
                                         .highlighted_fill = 0x625209,
                                         .normal_fill = kBox.fill};

}  // namespace

std::u16string WeekdayName(int weekday) {
  static_assert(strings::kSaturday - strings::kSunday == kDaysInWeek - 1);
  return GetOwnString(static_cast<EFI_STRING_ID>(strings::kSunday + weekday));
}

PickerPanel::PickerPanel(DateTimeModel& model)
    : model_(model), font_{Screen().font.width + kFontGrowth, Screen().font.height + kFontGrowth} {}

int PickerPanel::TextWidth(std::u16string_view text) const { return GetTextWidth(text, font_); }

void PickerPanel::DrawBox(Rect area) { AddStyledBoxLayer(area, kBox); }

void PickerPanel::DrawText(Rect area, std::u16string_view text, Color color,
                           std::optional<Color> background) const {
  if (background) AddStyledBoxLayer(area, {.flags = box_style::kSolid, .border = *background});
  AddTextLayer(area.Centred({TextWidth(text), font_.line_height()}), text,
               {.font = font_, .color = color});
}

void PickerPanel::DrawField(PickerField field, Rect area, std::u16string_view text) const {
  if (model_.focus() == field) return DrawText(area, text, kBlack, kFocusedTextColor);
  DrawText(area, text, hovered_ == field ? kWhite : kFocusedTextColor);
}

void PickerPanel::SetUpArrows(ButtonGlyph back, ButtonGlyph forward, const ButtonStyles& styles,
                              const std::function<void(int)>& step) {
  const auto set_up = [&](Button& button, ButtonGlyph glyph, int by) {
    button.SetGlyph(glyph);
    button.SetPalette(kArrowPalette);
    button.SetBoxStyles(styles);
    button.TakeDoubleClicks();
    button.SetCallback([step, by](ActionRecord&) { step(by); });
  };
  set_up(back_, back, -1);
  set_up(forward_, forward, 1);
}

bool PickerPanel::OfferToArrows(ActionRecord& action) {
  const bool taken = !Failed(back_.HandleAction(action));
  return !Failed(forward_.HandleAction(action)) || taken;
}

bool PickerPanel::PointAtField(const ActionRecord& action, std::optional<PickerField> field) {
  const bool pressed = field && action.Code() == UiAction::kPointerPress;
  if (pressed) model_.Focus(*field);
  return std::exchange(hovered_, field) != field || pressed;
}

}  // namespace parlen
