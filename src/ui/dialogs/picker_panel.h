// What the two halves of the date and time picker share: their font, box, fields and arrow buttons.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "ui/controls/button.h"
#include "ui/dialogs/date_time_model.h"

namespace parlen {

class PickerPanel {
 public:
  PickerPanel(const PickerPanel&) = delete;
  PickerPanel& operator=(const PickerPanel&) = delete;

 protected:
  explicit PickerPanel(DateTimeModel& model);
  ~PickerPanel() = default;

  int TextWidth(std::u16string_view text) const;
  static void DrawBox(Rect area);
  // Centred in the area.
  void DrawText(Rect area, std::u16string_view text, Color color,
                std::optional<Color> background = {}) const;
  void DrawField(PickerField field, Rect area, std::u16string_view text) const;

  // `step` gets -1 from `back_` and 1 from `forward_`.
  void SetUpArrows(ButtonGlyph back, ButtonGlyph forward, const ButtonStyles& styles,
                   const std::function<void(int)>& step);
  // These two are true when the pointer event changed something.
  bool OfferToArrows(ActionRecord& action);
  bool PointAtField(const ActionRecord& action, std::optional<PickerField> field);

  DateTimeModel& model_;
  const FontSize font_;
  Button back_;
  Button forward_;

 private:
  std::optional<PickerField> hovered_;
};

// "Sun" for 0.
std::u16string WeekdayName(int weekday);

}  // namespace parlen
