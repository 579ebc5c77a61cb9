/*
 * Shows the clock on a button and sets it through a picker. Open creates the picker, whose
 * callback stores the chosen time and closes it. While it exists, HandleAction passes it every
 * action; otherwise ticks are counted into seconds and the rest goes to the button. Draw reads the
 * hardware clock anew each time, except once the user has edited the time in the picker.
 */
#include "ui/controls/date_time_item.h"

#include "graphics/screen.h"
#include "platform/hii_strings.h"
#include "platform/print.h"
#include "resources/string_ids.h"
#include "uefi/services.h"

namespace parlen {

std::u16string FormatTimeOfDay(int hour, int minute, int second) {
  return UnicodeSPrint(u"%02d:%02d:%02d", hour, minute, second);
}

DateTimeItem::DateTimeItem(Use use) : use_(use) {
  set_info(
      {.handle = OwnPackage(), .prompt = strings::kDateTimeTitle, .help = strings::kDateTimeHelp});
  SetRect(Layout().frame_rect(FrameType::kDateTime));
  button_.SetFaces(Layout().date_time_button_images, rect().size());
  // The lambda holds this, so the item must stay at its address for as long as the button may call
  // it.
  button_.SetCallback([this](ActionRecord&) { Open(); });
}

void DateTimeItem::Open() {
  // A second call keeps the open picker and what was entered in it.
  if (picker_ || use_ == Use::kClockOnly) return;
  picker_ = MakeOwned<DateTimePicker>(GetOwnString(strings::kDateTimeTitle), PickerMode::kDateTime,
                                      [this](std::optional<EFI_TIME> time) {
                                        // No time means that nothing is to be set; the picker
                                        // closes either way.
                                        if (time) RuntimeServices().SetTime(&*time);
                                        ClosePopup();
                                      });
  // From now on pointer events go to the picker, so the button would not notice the pointer
  // leaving it.
  button_.SetHighlighted(false);
  set_popup_open(true);
}

void DateTimeItem::ClosePopup() {
  picker_.reset();
  set_popup_open(false);
}

EFI_STATUS DateTimeItem::Draw() {
  // A picker that fails to draw is closed by DrawPopup and is null afterwards; the order of the
  // tests keeps it from being used.
  if (DrawPopup(picker_.get()) && picker_->time_edited()) return EFI_SUCCESS;
  return DrawDateTimeText();
}

EFI_STATUS DateTimeItem::DrawDateTimeText() {
  // When the clock cannot be read, the button keeps its last text.
  if (const auto now = ReadRealTimeClock()) {
    button_.SetText(UnicodeSPrint(
        u"%s %02d/%02d/%d, %s", WeekdayName(Weekday(now->Year, now->Month, now->Day)), now->Month,
        now->Day, now->Year, FormatTimeOfDay(now->Hour, now->Minute, now->Second)));
  }
  button_.SetPosition(rect().origin());
  // The button loses the focus look while the picker is open, though the item itself keeps the
  // focus.
  button_.SetFocus(focused() && !picker_);
  return button_.Draw();
}

EFI_STATUS DateTimeItem::HandleAction(ActionRecord& action) {
  if (picker_) return Dispatch(*picker_, action);
  // Consumed only when a second has passed, so other ticks cause no redraw on the clock's account.
  if (action.is_tick()) return seconds_.Count(action) ? EFI_SUCCESS : EFI_UNSUPPORTED;
  // An Enter that the page's own row refuses is not meant for the clock.
  if (use_ == Use::kClockOnly || (action.is_key() && !focused())) return EFI_UNSUPPORTED;
  return button_.HandleAction(action);
}

}  // namespace parlen
