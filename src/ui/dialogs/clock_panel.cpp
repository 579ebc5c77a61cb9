#include "ui/dialogs/clock_panel.h"

#include "graphics/screen.h"
#include "graphics/text/formatted_text.h"
#include "platform/text.h"
#include "ui/dialogs/clock_face.h"

namespace parlen {
namespace {

constexpr int kColonGap = 2;  // On either side of a colon.
constexpr int kBoxPad = 4;    // Above and below the digits.
constexpr int kSpinGap = 1;
constexpr uint32_t kSpinBox = button_style::kPictureCentred | box_style::kRectangle;
constexpr ButtonStyles kSpinStyles = {kSpinBox | box_style::kFill,
                                      kSpinBox | box_style::kStepDown | box_style::kInnerBorder,
                                      kSpinBox | box_style::kStepDown};

}  // namespace

ClockPanel::ClockPanel(DateTimeModel& model)
    : PickerPanel(model),
      field_width_(TextWidth(u"00")),
      colon_width_(TextWidth(u":") + 2 * kColonGap) {
  box_.width = 2 * (colon_width_ + Layout().picker.clock_text_gap) + 3 * field_width_;
  box_.height = Screen().line_height() + 2 * kBoxPad;
  SetUpArrows(ButtonGlyph::kDown, ButtonGlyph::kUp, kSpinStyles,
              [&model](int by) { model.Spin(by); });
}

int ClockPanel::DigitalWidth() const {
  return box_.width + kSpinGap + Layout().picker.spin_button_width;
}

void ClockPanel::SetRect(Rect rect) {
  rect_ = rect;
  box_.x = rect.Centred({DigitalWidth(), 0}).x;
  box_.y = rect.bottom() - box_.height - 1;
  const Rect up{box_.right() + kSpinGap, box_.y, Layout().picker.spin_button_width,
                box_.height / 2};
  forward_.SetRect(up);
  back_.SetRect(up.Moved({0, up.height}));
}

Rect ClockPanel::FieldRect(PickerField field) const {
  const int place = static_cast<int>(field) - static_cast<int>(PickerField::kHour);
  return {box_.x + Layout().picker.clock_text_gap + place * (field_width_ + colon_width_),
          box_.y + kBoxPad, field_width_, box_.height - 2 * kBoxPad};
}

void ClockPanel::Draw() {
  const EFI_TIME& time = model_.time();
  Image face = RenderClockFace(time);
  const Point face_position{rect_.Centred(face.size()).x, rect_.y};
  AddOneShotLayer(face_position, std::move(face));

  DrawBox(box_);
  const auto draw = [this](PickerField field, int value) {
    const Rect area = FieldRect(field);
    DrawField(field, area, FormatTwoDigits(value));
    if (field == PickerField::kSecond) return;
    DrawText({area.right(), area.y, colon_width_, area.height}, u":", kFocusedTextColor);
  };
  draw(PickerField::kHour, time.Hour);
  draw(PickerField::kMinute, time.Minute);
  draw(PickerField::kSecond, time.Second);
  forward_.Draw();
  back_.Draw();
}

bool ClockPanel::HandlePointer(ActionRecord& action) {
  std::optional<PickerField> pointed;
  for (const PickerField field : {PickerField::kHour, PickerField::kMinute, PickerField::kSecond}) {
    if (action.IsPointerIn(FieldRect(field))) pointed = field;
  }
  const bool spun = OfferToArrows(action);
  return PointAtField(action, pointed) || spun;
}

}  // namespace parlen
