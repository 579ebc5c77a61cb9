#include "ui/dialogs/date_time_picker.h"

#include "graphics/screen.h"
#include "platform/hii_strings.h"
#include "resources/string_ids.h"
#include "uefi/services.h"

namespace parlen {
namespace {

constexpr uint32_t kTicksInSecond = 10;
constexpr int kClockSpareWidth = 21;
constexpr int kButtonGap = 16;
constexpr std::array kButtonLabels = {strings::kOk, strings::kCancel, strings::kApply};

}  // namespace

bool SecondCounter::Count(const ActionRecord& tick) {
  const uint32_t ticks = ticks_ + tick.ticks;
  ticks_ = ticks % kTicksInSecond;
  return ticks >= kTicksInSecond;
}

DateTimePicker::DateTimePicker(std::u16string title, PickerMode mode, Callback on_close)
    : on_close_(std::move(on_close)), model_(mode) {
  SetTitle(std::move(title));
  FollowClock();
  PlacePanels();
  SetUpButtons();
}

std::span<DateTimePicker::Command> DateTimePicker::commands() {
  return std::span(commands_).first(commands_.size() - (model_.alarm() ? 1 : 0));
}

void DateTimePicker::PlacePanels() {
  const PickerMetrics& metrics = Layout().picker;
  const Rect& calendar = calendar_.rect();
  const int clock_width = clock_.DigitalWidth() + metrics.clock_extra_width + kClockSpareWidth;
  SetRect(CentredOnScreen({calendar.width + clock_width + 2 * metrics.margin.x,
                           calendar.height + 2 * metrics.margin.y}));
  calendar_.SetPosition(rect().origin() + metrics.margin);
  clock_.SetRect({calendar.right(), calendar.y,
                  rect().right() - Layout().popup_panel_right - calendar.right(), calendar.height});
}

void DateTimePicker::SetUpButtons() {
  const LayoutMetrics& layout = Layout();
  const Size size{layout.message_button_width, layout.message_button_row_height};
  const int step = size.width + kButtonGap;
  const int room = layout.picker.margin.y - layout.picker.bottom_margin;
  const int right = rect().right() - layout.popup_panel_right + kButtonGap / 2;
  Point position{
      right - static_cast<int>(commands().size()) * step - (model_.alarm() ? kButtonGap : 0),
      calendar_.rect().bottom() + (room - size.height) / 2};
  auto label = kButtonLabels.begin();
  for (Command& command : commands()) {
    command.button.SetFaces(layout.dialog_button_images, size);
    command.button.SetPosition(position);
    command.button.SetText(GetOwnString(*label++));
    position.x += step;
  }
}

void DateTimePicker::FollowClock() {
  if (const auto now = ReadRealTimeClock()) model_.Follow(*now);
}

EFI_STATUS DateTimePicker::Draw() {
  if (const EFI_STATUS status = PopupWindow::Draw(); Failed(status)) return status;
  FollowClock();
  calendar_.Draw();
  clock_.Draw();
  for (auto& [field, button] : commands()) {
    button.SetFocus(field == model_.focus());
    button.Draw();
  }
  return EFI_SUCCESS;
}

EFI_STATUS DateTimePicker::HandleAction(ActionRecord& action) {
  const EFI_STATUS status = PopupWindow::HandleAction(action);
  if (status == EFI_ABORTED || action.Code() == UiAction::kEscape) {
    Run(PickerField::kCancel);
    return EFI_SUCCESS;
  }
  if (action.is_key()) {
    HandleKey(action);
    return EFI_SUCCESS;
  }
  if (action.is_pointer()) return HandlePointer(action) ? EFI_SUCCESS : status;
  return action.is_tick() && !time_edited() && seconds_.Count(action) ? EFI_SUCCESS
                                                                      : EFI_UNSUPPORTED;
}

void DateTimePicker::HandleKey(const ActionRecord& action) {
  switch (action.Code()) {
    case UiAction::kLeft:
      return model_.MoveSideways(-1);
    case UiAction::kRight:
      return model_.MoveSideways(1);
    case UiAction::kUp:
      return model_.Step(1);
    case UiAction::kDown:
      return model_.Step(-1);
    case UiAction::kDigit:
      return model_.TypeDigit(action.key.key.UnicodeChar - u'0');
    case UiAction::kNextField:
      return model_.FocusNext();
    case UiAction::kSelect:
      return Run(model_.focus());
    default:
      return;
  }
}

bool DateTimePicker::HandlePointer(ActionRecord& action) {
  for (auto& [field, button] : commands()) {
    if (!action.IsPointerIn(button.rect())) continue;
    const bool arrived = model_.focus() != field;
    const bool pressed = action.Code() == UiAction::kPointerPress;
    model_.Focus(field);
    if (pressed) Run(field);
    return arrived || pressed;
  }
  const bool on_calendar = calendar_.HandlePointer(action);
  return clock_.HandlePointer(action) || on_calendar;
}

// The callback may destroy the picker, so it runs from a copy and nothing follows it.
void DateTimePicker::Run(PickerField command) {
  FollowClock();
  if (command == PickerField::kApply) {
    RuntimeServices().SetTime(&model_.time());
    model_.ForgetEdits();
  } else if (command == PickerField::kOk || command == PickerField::kCancel) {
    const Callback on_close = on_close_;
    on_close(command == PickerField::kOk ? std::optional(model_.time()) : std::nullopt);
  }
}

}  // namespace parlen
