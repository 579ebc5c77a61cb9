// The clock, the wake alarm and the language selector, in a running setup.
#include "boot/access.h"
#include "browser/setup_session.h"
#include "graphics/screen.h"
#include "platform/text.h"
#include "platform/variables.h"
#include "tests/support/setup_machine.h"
#include "ui/application.h"
#include "ui/graphical_ui.h"

namespace parlen::test {
namespace {

using namespace std::chrono_literals;

class ClockAndLanguageTest : public SetupMachine {
 protected:
  void SetClock(uint16_t year, uint8_t month, uint8_t day) {
    EFI_TIME time{};
    time.Year = year, time.Month = month, time.Day = day;
    ASSERT_TRUE(machine_.clock().Set(time));
  }
  void ClickFrame(FrameType type) {
    const Rect frame = Layout().frame_rect(type);
    machine_.Click(frame.x + 2, frame.y + 2);
  }
  std::string PlatformLang() {
    const auto code = machine_.variables().Get(u"PlatformLang", EFI_GLOBAL_VARIABLE);
    return AsciiFromBytes(code.value_or(Bytes()));
  }
};

TEST_F(ClockAndLanguageTest, TheClockRunsOnUnderADialogAndKeepsItsTextWhenItFails) {
  EnterSetup();
  SetClock(2023, 1, 1);
  EXPECT_TRUE(WaitForText(machine_, u"Sun 01/01/2023, 00:00:0", 2s));
  machine_.Press(keys::F(10));
  SetClock(2024, 2, 29);
  EXPECT_TRUE(WaitForText(machine_, u"Thu 02/29/2024, 00:00:0", 2s));
  machine_.clock().broken = true;
  machine_.Press(keys::kEscape);
  EXPECT_TRUE(Shows(u"Thu 02/29/2024"));
}

TEST_F(ClockAndLanguageTest, TheClockHasItsHelpWhenTheKeyboardReachesIt) {
  EnterSetup();
  EXPECT_FALSE(Shows(u"Enter to change system date and time"));
  for (int tab = 0; tab < 4 && CurrentFocusArea() != FocusArea::kDateTime; ++tab) {
    machine_.Press(keys::kTab);
  }
  ASSERT_EQ(CurrentFocusArea(), FocusArea::kDateTime);
  EXPECT_TRUE(Shows(u"Enter to change system date and time"));
}

TEST_F(ClockAndLanguageTest, TheMouseSetsTheDateAndTheTime) {
  EnterSetup();
  SetClock(2024, 1, 31);
  ClickFrame(FrameType::kDateTime);
  const std::vector<Rect> saturday = FindText(machine_.display(), u"Sat");
  ASSERT_FALSE(saturday.empty());
  // The next-month arrow stands above the last weekday. Both clicks of a double click count.
  machine_.DoubleClick(saturday[0].right() - 4, saturday[0].y - 14);
  ASSERT_TRUE(ClickText(machine_, u"17"));
  ASSERT_TRUE(ClickText(machine_, u"Ok"));
  EXPECT_FALSE(IsPageEditActive());
  EXPECT_EQ(machine_.clock().Get().Month, 3);
  EXPECT_EQ(machine_.clock().Get().Day, 17);
}

TEST_F(ClockAndLanguageTest, TheAlarmIsStoredByOkAlone) {
  EnterSetup();
  SetClock(2024, 1, 1);
  GoToTab(u"Advanced");
  GoToItem(u"RTC Alarm Power On");
  EXPECT_FALSE(Shows(u"RTC Alarm Hour"));
  machine_.Press({u'+', keys::kRight, keys::kEscape});
  EXPECT_FALSE(IsPageEditActive());
  EXPECT_FALSE(Session().setup_changes_pending);

  const auto set_alarm = [this] {
    machine_.Press({keys::kEnter, keys::kDown, keys::kEnter, keys::kRight});
    machine_.Type(u"\t07\t05\t00\t\r");
  };
  set_alarm();
  EXPECT_TRUE(Shows(u"2nd, 07:05:00"));
  Confirm(keys::F(9));
  EXPECT_FALSE(Shows(u"07:05:00"));

  set_alarm();
  SaveAndReset();
  const WakeAlarm stored = StoredSetup().wake_alarm;
  EXPECT_TRUE(SameBytes(BytesOf(stored), Bytes{1, 2, 7, 5, 0}));

  EnterSetup();
  GoToTab(u"Advanced");
  GoToItem(u"RTC Alarm Power On");
  machine_.Press(u'-');
  SaveAndReset();
  EXPECT_EQ(StoredSetup().wake_alarm.enabled, 0);
}

TEST_F(ClockAndLanguageTest, AnotherFormsAlarmKeepsItsOwnWidthsAndOrder) {
  AddForm({ifr::Numeric({1, text_(u"  RTC Alarm Hour"), 0, kTestStore.At(0)}, {0, 23}),
           ifr::OneOf({2, text_(u"RTC Alarm Power On"), 0, kTestStore.At(1)},
                      {ifr::Option(text_(u"Off"), 0), ifr::Option(text_(u"On"), 1)}),
           ifr::Numeric({3, text_(u"  RTC Alarm Minute"), 0, kTestStore.At(2, 4)}, {0, 59})});
  EnterSetup();
  OpenTestForm();
  EXPECT_EQ(FocusedPrompt(), u"  RTC Alarm Hour");
  machine_.Press({keys::kDown, u'+'});
  machine_.Type(u"\t07\t05\t09\t\r");
  SaveAndReset();
  EXPECT_TRUE(SameBytes(ByteView(driver_->storage).first(7), Bytes{0, 1, 5, 0, 0, 0, 0}));
}

TEST_F(ClockAndLanguageTest, ALanguageIsStoredAndShownAtOnce) {
  EnterSetup();
  machine_.Press({keys::kTab, keys::kEnter, keys::kDown, keys::kEscape});
  machine_.Press({keys::kEnter, keys::kEnter});
  EXPECT_EQ(PlatformLang(), "en-US");
  EXPECT_FALSE(Session().setup_changes_pending);

  ClickFrame(FrameType::kLanguage);
  ASSERT_TRUE(ClickText(machine_, u"Deutsch"));
  EXPECT_EQ(PlatformLang(), "de-DE");
  EXPECT_TRUE(Shows(u"Sicherheit"));
  EXPECT_FALSE(Shows(u"Security"));
  EXPECT_FALSE(Shows(u"Description"));
  EXPECT_TRUE(Shows(u"Deutsch"));
}

// Like every other popup of setup, the list frosts the screen behind it.
TEST_F(ClockAndLanguageTest, TheLanguageListOpensOverAFrostedScreen) {
  EnterSetup();
  const auto tab_bar = [&] {
    const Rect tabs = Layout().frame_rect(FrameType::kTabBar);
    std::vector<uint32_t> pixels;
    for (int y = tabs.y; y < tabs.bottom(); ++y) {
      for (int x = tabs.x; x < tabs.right(); ++x) pixels.push_back(machine_.display().Pixel(x, y));
    }
    return pixels;
  };
  const std::vector<uint32_t> sharp = tab_bar();
  ClickFrame(FrameType::kLanguage);
  ASSERT_TRUE(Shows(u"Deutsch"));
  EXPECT_TRUE(tab_bar() != sharp) << "the screen behind is sharp";
  machine_.Press(keys::kEscape);
  EXPECT_TRUE(tab_bar() == sharp) << "the frost stays after the list";
}

TEST_F(ClockAndLanguageTest, AnUnknownLanguageIsRepairedAndAUserCannotChooseAnother) {
  EnterSetup();
  machine_.Run([] {
    WriteVariable(u"PlatformLang", EFI_GLOBAL_VARIABLE, kStoredRuntimeVariable, BytesOf("xx-XX"));
    VyxParlenSetup passwords = GetVyxParlenSetup().value();
    passwords.administrator_password[0] = 1;
    WriteVariable(kSetupEngineVariableName, kSetupEngineVariableGuid, kStoredBootVariable,
                  BytesOf(passwords));
    ASSERT_TRUE(GetPasswordFlags().administrator);
    SetSystemAccess(AccessLevel::kUser);
  });
  machine_.Press({keys::kTab, keys::kEnter});
  ClickFrame(FrameType::kLanguage);
  EXPECT_FALSE(IsPageEditActive());
  EXPECT_EQ(PlatformLang(), "en-US");
}

}  // namespace
}  // namespace parlen::test
