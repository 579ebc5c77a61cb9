#include <chrono>

#include "resources/file_guids.h"
#include "tests/ui/toolkit_test.h"
#include "ui/controls/date_time_item.h"
#include "ui/dialogs/clock_face.h"

namespace parlen {
namespace {

EFI_TIME Time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  EFI_TIME time{};
  time.Year = year, time.Month = month, time.Day = day;
  time.Hour = hour, time.Minute = minute, time.Second = second;
  return time;
}

std::string Text(const EFI_TIME& time) {
  char text[32];
  snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", time.Year, time.Month, time.Day,
           time.Hour, time.Minute, time.Second);
  return text;
}

TEST(CalendarTest, AgreesWithTheStandardLibrary) {
  using namespace std::chrono;
  for (int y = kFirstYear; y <= kLastYear; ++y) {
    for (unsigned m = 1; m <= kMonthsInYear; ++m) {
      const year_month_day end = year(y) / month(m) / last;
      ASSERT_EQ(DaysInMonth(y, m), int(unsigned(end.day()))) << y << '-' << m;
      ASSERT_EQ(Weekday(y, m, DaysInMonth(y, m)), int(weekday(end).c_encoding())) << y << '-' << m;
    }
  }
}

class PickerTest : public ToolkitTest {
 protected:
  // "<>^v" are the arrows, "t" is Tab and "e" is Enter.
  static void Type(ObjectBase& object, std::string_view script) {
    constexpr host::Key kNamed[] = {keys::kLeft, keys::kRight, keys::kUp,
                                    keys::kDown, keys::kTab,   keys::kEnter};
    for (const char letter : script) {
      const size_t index = std::string_view("<>^vte").find(letter);
      Offer(object, KeyAction(index < std::size(kNamed) ? kNamed[index] : char16_t(letter)));
    }
  }
  static host::RealTimeClock& clock() { return host::RealTimeClock::Instance(); }

  // What "Ok" hands over after these keys.
  static std::string Pick(PickerMode mode, std::string script) {
    std::string picked = "nothing";
    DateTimePicker picker(u"Title", mode, [&](auto time) { picked = Text(time.value()); });
    const int tabs_to_ok = mode == PickerMode::kAlarm ? 4 : 6;
    script.append(tabs_to_ok - std::count(script.begin(), script.end(), 't'), 't');
    Type(picker, script);
    DrawAndCompose(picker);
    Type(picker, "e");
    return picked;
  }
};

TEST_F(PickerTest, KeysGiveOnlyDatesAndTimesThatExist) {
  const struct {
    EFI_TIME now;
    const char* keys;
    const char* picked;
  } cases[] = {
      {Time(2024, 3, 1), "<", "2024-02-29 00:00:00"},
      {Time(2023, 12, 31), ">", "2024-01-01 00:00:00"},
      {Time(1900, 1, 1), "<ttv", "1900-01-01 00:00:00"},
      {Time(9999, 12, 31), ">tt^", "9999-12-31 00:00:00"},
      {Time(2024, 3, 10), "^^vvvvv", "2024-03-31 00:00:00"},
      {Time(2024, 1, 31), "t^t^", "2025-02-28 00:00:00"},
      {Time(2024, 1, 5), "tv", "2024-12-05 00:00:00"},
      {Time(2024, 6, 5), "t03", "2024-03-05 00:00:00"},
      {Time(2024, 6, 5), "t0013", "2024-01-05 00:00:00"},
      {Time(2024, 6, 5), "tt18992025", "2025-06-05 00:00:00"},
      {Time(2024, 6, 5), "tt20t07", "2024-06-05 07:00:00"},
      {Time(2024, 6, 5), "tttvtvtv^", "2024-06-05 23:59:00"},
      {Time(2024, 6, 5), "ttt24t59t60", "2024-06-05 02:59:06"},
      {Time(2024, 6, 5), "ttt<^>", "2024-06-05 00:00:01"},
  };
  for (const auto& [now, keys, picked] : cases) {
    ASSERT_TRUE(clock().Set(now));
    EXPECT_EQ(Pick(PickerMode::kDateTime, keys), picked) << keys;
  }

  // An alarm has 31 days in any month, and "every day" between the last and the first.
  clock().Set(Time(2023, 2, 1));
  EXPECT_EQ(Pick(PickerMode::kAlarm, "<t07t05"), "2023-02-00 07:05:00");
  EXPECT_EQ(Pick(PickerMode::kAlarm, "<<"), "2023-02-31 00:00:00");

  clock().broken = true;
  EXPECT_EQ(Pick(PickerMode::kDateTime, ">"), "2000-01-02 00:00:00");
}

TEST_F(PickerTest, OnlyOkAndApplySetTheClockAndTheyKeepItsZone) {
  EFI_TIME start = Time(2024, 3, 10, 8);
  start.TimeZone = 60;
  clock().Set(start);
  DateTimeItem item;
  DrawAndCompose(item);
  const auto closed = Pixels();
  const auto open_and_type = [&](std::string_view script) {
    item.Open();
    DrawAndCompose(item);
    Type(item, script);
  };

  open_and_type(">ttttttte");
  open_and_type(">");
  Offer(item, KeyAction(keys::kEscape));
  EXPECT_FALSE(item.popup_open());
  EXPECT_EQ(Pixels(), closed);
  EXPECT_EQ(Text(clock().Get()), "2024-03-10 08:00:00");

  open_and_type(">tttttttte");
  EXPECT_TRUE(item.popup_open());
  EXPECT_EQ(Text(clock().Get()), "2024-03-11 08:00:00");
  // After Apply the date runs with the clock again.
  start.Month = 7;
  clock().Set(start);
  Type(item, "tttt^ttte");
  EXPECT_FALSE(item.popup_open());
  EXPECT_EQ(Text(clock().Get()), "2024-07-10 09:00:00");
  EXPECT_EQ(clock().Get().TimeZone, 60);
}

TEST_F(PickerTest, TheBootMenusClockTakesNothingButTicks) {
  DateTimeItem item(DateTimeItem::Use::kClockOnly);
  item.SetFocus(true);
  DrawAndCompose(item);
  EXPECT_FALSE(Offer(item, KeyAction(keys::kEnter)));
  EXPECT_FALSE(Offer(item, PointerAction(Middle(item.rect()), PointerEvent::kLeftClick)));
  int redraws = 0;
  for (int tick = 0; tick < 25; ++tick) redraws += Offer(item, TickAction());
  EXPECT_EQ(redraws, 2);
}

void ExpectHandsAtHalfPastThree(const Image& face) {
  const auto is_dark = [&](Point from_centre) {
    return (*face.surface().Find(Middle(face.bounds()) + from_centre) & 0xFF) <= 0x78;
  };
  for (const Point tip : {Point{27, 5}, Point{0, 43}, Point{-35, 0}}) EXPECT_TRUE(is_dark(tip));
  for (const Point past : {Point{30, 6}, Point{27, 0}, Point{0, -20}}) EXPECT_FALSE(is_dark(past));
}

TEST_F(PickerTest, TheHandsPointAtTheTime) {
  ExpectHandsAtHalfPastThree(RenderClockFace(Time(2024, 1, 1, 15, 30, 45)));
}

TEST(ClockFaceTest, WithoutItsPictureTheFaceIsPlainAndTheHandsStillPoint) {
  UiRig rig({.missing_files = {files::kClockFaceSmall}});
  ASSERT_EQ(StartGraphicalUi(), EFI_SUCCESS);
  const Image face = RenderClockFace(Time(2024, 1, 1, 15, 30, 45));
  EXPECT_EQ(face.bounds(),
            (Rect{0, 0, Layout().picker.clock_face_size, Layout().picker.clock_face_size}));
  ExpectHandsAtHalfPastThree(face);
  StopGraphicalUi();
}

}  // namespace
}  // namespace parlen
