// The left half of the picker: a month of days under its year and month, or the days of an alarm.
#pragma once

#include <array>
#include <string>

#include "ui/dialogs/picker_panel.h"

namespace parlen {

class CalendarPanel final : public PickerPanel {
 public:
  explicit CalendarPanel(DateTimeModel& model);

  const Rect& rect() const { return rect_; }
  void SetPosition(Point position);

  void Draw();
  // True when the event changed something.
  bool HandlePointer(ActionRecord& action);

 private:
  struct Heading {
    Rect year;
    Rect slash;
    Rect month;
  };

  std::u16string YearText() const;
  Heading PlaceHeading() const;
  // The weekday names are row -1.
  Rect CellRect(int column, int row) const;
  Rect DayRect(int day) const;
  int first_day() const { return model_.alarm() ? kEveryDay : 1; }
  void DrawHeading();
  void DrawDay(int day) const;

  std::array<std::u16string, kDaysInWeek> weekday_names_;
  std::u16string every_day_;
  int cell_width_ = 0;
  int cell_gap_ = 0;
  Rect rect_;
  std::optional<int> hovered_day_;
};

}  // namespace parlen
