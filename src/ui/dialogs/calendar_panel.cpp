#include "ui/dialogs/calendar_panel.h"

#include <algorithm>

#include "graphics/screen.h"
#include "graphics/text/formatted_text.h"
#include "platform/hii_strings.h"
#include "platform/languages.h"
#include "platform/print.h"
#include "platform/text.h"
#include "resources/string_ids.h"

namespace parlen {
namespace {

constexpr int kRows = 8;  // The heading, the weekday names and six weeks.
constexpr int kArrowInset = 4;
constexpr int kFieldPad = 4;
constexpr Color kDayColor = 0x808080;
constexpr Color kChosenDayColor = 0x053B45;
constexpr Color kChosenDayBackground = 0xFAFAFA;
constexpr uint32_t kArrowBox =
    button_style::kPictureCentred | box_style::kRounded | box_style::kStepDown;
constexpr ButtonStyles kArrowStyles = {button_style::kPictureCentred,
                                       kArrowBox | box_style::kInnerBorder, kArrowBox};

}  // namespace

CalendarPanel::CalendarPanel(DateTimeModel& model) : PickerPanel(model) {
  const PickerMetrics& metrics = Layout().picker;
  if (model.alarm()) {
    every_day_ = GetOwnString(strings::kEveryDay);
    cell_width_ = metrics.calendar_pad / 2 + 2 * font_.width;
  } else {
    // A language with short names still needs room for the numbers.
    cell_width_ = TextWidth(GetHiiString(OwnPackage(), strings::kWednesday, kDefaultLanguage));
    for (int weekday = 0; weekday < kDaysInWeek; ++weekday) {
      weekday_names_[weekday] = WeekdayName(weekday);
      cell_width_ = std::max(cell_width_, TextWidth(weekday_names_[weekday]));
    }
    cell_gap_ = TextWidth(u" ");
    SetUpArrows(ButtonGlyph::kLeft, ButtonGlyph::kRight, kArrowStyles,
                [&model](int by) { model.TurnMonth(by); });
  }
  rect_.width = kDaysInWeek * (cell_width_ + cell_gap_) - cell_gap_ + metrics.calendar_pad;
  rect_.height =
      (kRows - 1) * metrics.calendar_row_gap + kRows * font_.height + metrics.calendar_pad;
}

void CalendarPanel::SetPosition(Point position) {
  rect_ = Rect::At(position, rect_.size());
  const int side = Layout().picker.month_arrow_size;
  back_.SetRect({rect_.x + kArrowInset, rect_.y + kArrowInset, side, side});
  forward_.SetRect({rect_.right() - kArrowInset - side, rect_.y + kArrowInset, side, side});
}

std::u16string CalendarPanel::YearText() const { return UnicodeSPrint(u"%d", model_.shown_year()); }

CalendarPanel::Heading CalendarPanel::PlaceHeading() const {
  const int year = TextWidth(YearText()) + kFieldPad;
  const int slash = TextWidth(u"/") + kFieldPad;
  const int month = TextWidth(FormatTwoDigits(model_.time().Month)) + kFieldPad;
  const int x = rect_.Centred({year + slash + month, 0}).x;
  const int y = rect_.y + Layout().picker.calendar_pad / 4;
  return {{x, y, year, font_.height},
          {x + year, y, slash, font_.height},
          {x + year + slash, y, month, font_.height}};
}

Rect CalendarPanel::CellRect(int column, int row) const {
  const PickerMetrics& metrics = Layout().picker;
  const int top = 2 * (metrics.calendar_pad / 4 + font_.height) + metrics.calendar_row_gap;
  return {rect_.x + metrics.calendar_pad / 2 + column * (cell_width_ + cell_gap_),
          rect_.y + top + row * (font_.height + metrics.calendar_row_gap), cell_width_,
          font_.height};
}

Rect CalendarPanel::DayRect(int day) const {
  if (day == kEveryDay) {
    const int pad = Layout().picker.calendar_pad;
    return {rect_.x + pad / 2, rect_.y + font_.height, TextWidth(every_day_) + pad, font_.height};
  }
  const EFI_TIME& time = model_.time();
  const int cell = (model_.alarm() ? 0 : Weekday(time.Year, time.Month, 1)) + day - 1;
  return CellRect(cell % kDaysInWeek, cell / kDaysInWeek);
}

void CalendarPanel::Draw() {
  DrawBox(rect_);
  if (!model_.alarm()) DrawHeading();
  for (int day = first_day(); day <= model_.days_in_month(); ++day) DrawDay(day);
}

void CalendarPanel::DrawHeading() {
  back_.Draw();
  forward_.Draw();
  const Heading heading = PlaceHeading();
  DrawField(PickerField::kYear, heading.year, YearText());
  DrawText(heading.slash, u"/", kFocusedTextColor);
  DrawField(PickerField::kMonth, heading.month, FormatTwoDigits(model_.time().Month));
  for (int weekday = 0; weekday < kDaysInWeek; ++weekday) {
    DrawText(CellRect(weekday, -1), weekday_names_[weekday], kWhite);
  }
}

void CalendarPanel::DrawDay(int day) const {
  const std::u16string text = day == kEveryDay ? every_day_ : FormatTwoDigits(day);
  if (day != model_.time().Day) {
    DrawText(DayRect(day), text, day == hovered_day_ ? kWhite : kDayColor);
  } else if (model_.focus() == PickerField::kDay) {
    DrawText(DayRect(day), text, kBlack, kFocusedTextColor);
  } else {
    DrawText(DayRect(day), text, kChosenDayColor, kChosenDayBackground);
  }
}

bool CalendarPanel::HandlePointer(ActionRecord& action) {
  bool changed = false;
  if (!model_.alarm()) {
    const Heading heading = PlaceHeading();
    std::optional<PickerField> field;
    if (action.IsPointerIn(heading.year)) field = PickerField::kYear;
    if (action.IsPointerIn(heading.month)) field = PickerField::kMonth;
    changed = OfferToArrows(action);
    changed |= PointAtField(action, field);
  }
  std::optional<int> pointed;
  for (int day = first_day(); day <= model_.days_in_month(); ++day) {
    if (action.IsPointerIn(DayRect(day))) pointed = day;
  }
  if (pointed && action.Code() == UiAction::kPointerPress) {
    model_.ChooseDay(*pointed);
    changed = true;
  }
  return std::exchange(hovered_day_, pointed) != pointed || changed;
}

}  // namespace parlen
