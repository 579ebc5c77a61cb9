#include "ui/controls/rtc_alarm_item.h"

#include <algorithm>

#include "browser/question_access.h"
#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "graphics/text/formatted_text.h"
#include "platform/hii_strings.h"
#include "platform/print.h"
#include "resources/string_ids.h"
#include "ui/controls/date_time_item.h"

namespace parlen {
namespace {

constexpr std::u16string_view kOptionPrompt = u"RTC Alarm Power On";
constexpr std::array<std::u16string_view, 4> kNumberPrompts = {
    u"  RTC Alarm Date", u"  RTC Alarm Hour", u"  RTC Alarm Minute", u"  RTC Alarm Second"};
constexpr uint64_t kEnabled = 1;

// The newest item, through which the numbers find it.
struct RtcAlarmInstance {
  RtcAlarmItem* item = nullptr;
};

std::u16string DayText(int day) {
  constexpr std::u16string_view kSuffixes[] = {u"st", u"nd", u"rd"};
  if (day == kEveryDay) return GetOwnString(strings::kEveryDay);
  return UnicodeSPrint(u"%d%s", day, day <= std::ssize(kSuffixes) ? kSuffixes[day - 1] : u"th");
}

}  // namespace

RtcAlarmItem::RtcAlarmItem() {
  SetCallback([this](uint64_t value) { OnAlarmOption(value); });
}

bool RtcAlarmItem::MergeRtcAlarmControl(Frame& frame, const ControlInfo& info,
                                        std::u16string_view english_prompt) {
  RtcAlarmItem*& instance = State<RtcAlarmInstance>().item;
  if (english_prompt == kOptionPrompt) {
    Owned<RtcAlarmItem> item = MakeOwned<RtcAlarmItem>();
    if (Failed(item->Initialize(info))) return false;
    instance = item.get();
    frame.Adopt(std::move(item));
    return true;
  }
  const auto prompt = std::find(kNumberPrompts.begin(), kNumberPrompts.end(), english_prompt);
  if (prompt == kNumberPrompts.end() || !instance || instance->info().page != info.page) {
    return false;
  }
  instance->numbers_[prompt - kNumberPrompts.begin()] = info;
  return true;
}

void RtcAlarmItem::OnRetire() {
  OptionControl::OnRetire();
  RtcAlarmItem*& instance = State<RtcAlarmInstance>().item;
  if (instance == this) instance = nullptr;
}

void RtcAlarmItem::OnAlarmOption(uint64_t value) {
  if (value == kEnabled) {
    picker_ = MakeOwned<DateTimePicker>(Prompt(), PickerMode::kAlarm,
                                        [this](auto time) { OnAlarmChosen(time); });
    set_popup_open(true);
  } else if (value != GetQuestionNumber(info())) {
    CommitQuestionNumber(info(), value);
  }
}

// The option comes last, so that a number that is refused does not arm a wrong alarm.
void RtcAlarmItem::OnAlarmChosen(std::optional<EFI_TIME> time) {
  ClosePopup();
  if (!time) return;
  const std::array values = {time->Day, time->Hour, time->Minute, time->Second};
  for (size_t i = 0; i < numbers_.size(); ++i) {
    if (numbers_[i] && Failed(CommitQuestionNumber(*numbers_[i], values[i]))) return;
  }
  CommitQuestionNumber(info(), kEnabled);
}

void RtcAlarmItem::ClosePopup() {
  OptionControl::ClosePopup();
  picker_.reset();
}

int RtcAlarmItem::Read(Number number) const {
  return numbers_[number] ? static_cast<uint8_t>(GetQuestionNumber(*numbers_[number])) : 0;
}

EFI_STATUS RtcAlarmItem::Draw() {
  if (DrawPopup(picker_.get())) return EFI_SUCCESS;
  const EFI_STATUS status = OptionControl::Draw();
  if (!Failed(status) && !popup_open() && GetQuestionNumber(info()) == kEnabled) DrawSummary();
  return status;
}

void RtcAlarmItem::DrawSummary() const {
  const std::u16string summary = UnicodeSPrint(
      u"%s, %s ", DayText(Read(kDay)), FormatTimeOfDay(Read(kHour), Read(kMinute), Read(kSecond)));
  const Rect prompt = PromptRect();
  const int width = GetTextWidth(summary, Screen().font);
  const Color color = focused()                              ? kFocusedTextColor
                      : Condition() == ControlState::kGrayed ? kGreyedTextColor
                                                             : kWhite;
  AddTextLayer({prompt.right() - width, prompt.y, width, prompt.height}, summary,
               {.font = Screen().font, .color = color});
}

EFI_STATUS RtcAlarmItem::HandleAction(ActionRecord& action) {
  return picker_ ? Dispatch(*picker_, action) : OptionControl::HandleAction(action);
}

}  // namespace parlen
