#include "board/fan_curve/fan_curve_screen.h"

#include <cstdlib>
#include <random>

#include "platform/post_state.h"
#include "platform/text.h"
#include "resources/string_ids.h"
#include "tests/support/setup_machine.h"
#include "virtual_board/settings.h"

namespace parlen::test {
namespace {

using fan_curve::FanCurveScreen;

class FanCurveScreenTest : public SetupMachine {
 protected:
  void OpenFanScreen() {
    EnterSetup();
    GoToTab(u"Tools");
    Open(u"Ventora");
    ASSERT_TRUE(Shows(u"All Fans Setting"));
  }

  // For a person to look at: PARLEN_SCREENSHOTS names a folder.
  void Snapshot(const std::string& name) {
    if (const char* folder = std::getenv("PARLEN_SCREENSHOTS")) {
      machine_.display().SavePng(std::string(folder) + "/" + name + ".png");
    }
  }

  void Keys(std::initializer_list<host::Key> keys) {
    for (const auto& key : keys) machine_.Press(key);
  }

  std::vector<size_t> ChangedSetupBytes(const Setup& before) {
    const Setup after = StoredSetup();
    std::vector<size_t> changed;
    for (size_t i = 0; i < sizeof(Setup); ++i) {
      if (BytesOf(before)[i] != BytesOf(after)[i]) changed.push_back(i);
    }
    return changed;
  }
};

TEST_F(FanCurveScreenTest, PerformanceForAllFansChangesOnlyTheModeBytesWithoutAQuestion) {
  const Setup before = virtual_board::DefaultSetup();
  OpenFanScreen();
  Snapshot("fan-all-1024");
  // Right to Silent, on to Performance, choose it; down to the monitors, choose CPU; down to the
  // buttons, right to Apply, Enter; Enter on Exit.
  Keys({keys::kRight, keys::kRight, keys::kRight, keys::kEnter, keys::kDown, keys::kLeft,
        keys::kEnter, keys::kDown, keys::kRight, keys::kEnter});
  EXPECT_TRUE(Shows(u"Apply"));
  machine_.Press(keys::kEnter);
  EXPECT_FALSE(Shows(u"Discard change and exit ?"));
  EXPECT_FALSE(Shows(u"All Fans Setting"));
  SaveAndReset();
  EXPECT_EQ(ChangedSetupBytes(before), (std::vector<size_t>{49, 60, 82, 93}));
  EXPECT_EQ(StoredSetup().chassis_fan_2.mode, 3);
}

TEST_F(FanCurveScreenTest, AChassisFanInCustomizeKeepsItsRaisedPointAfterApply) {
  const Setup before = virtual_board::DefaultSetup();
  OpenFanScreen();
  // Tab 2 is Chassis Fan 1; in the modes go right to the last, Customize.
  Keys({keys::kDown, keys::kDown, keys::kEnter, keys::kRight, keys::kRight, keys::kRight,
        keys::kRight, keys::kRight, keys::kEnter});
  // Down to the monitors, down to the points (P3 first), Enter to move it, five steps up.
  Keys({keys::kDown, keys::kDown, keys::kEnter, keys::kUp, keys::kUp, keys::kUp, keys::kUp,
        keys::kUp});
  Snapshot("fan-moving-1024");
  Keys({keys::kEnter, keys::kDown, keys::kRight, keys::kEnter, keys::kEnter});
  SaveAndReset();
  const Setup after = StoredSetup();
  // Mode 0, monitor 0, the default curve with P3's PWM 60 + 5.
  const FanSetupBlock expected{0, 0, {40, 50, 60, 70, 80}, {30, 45, 65, 80}};
  EXPECT_EQ(after.chassis_fan_1, expected);
  EXPECT_EQ(ChangedSetupBytes(before), (std::vector<size_t>{60, 69}));
}

TEST_F(FanCurveScreenTest, LeavingAChangedFanAsksAndNoKeepsTheScreenOpen) {
  OpenFanScreen();
  Keys({keys::kDown, keys::kDown, keys::kEnter, keys::kRight,
        keys::kEnter});  // Chassis Fan 1: Silent.
  machine_.Press(keys::kEscape);
  EXPECT_TRUE(Shows(u"Discard change and exit ?"));
  machine_.Press(keys::kRight);
  machine_.Press(keys::kEnter);  // No.
  EXPECT_TRUE(Shows(u"Chassis Fan 1"));
  EXPECT_FALSE(Shows(u"Discard change and exit ?"));
}

TEST_F(FanCurveScreenTest, YesToSaveChangeCommitsTheFanThatTheUserLeaves) {
  const Setup before = virtual_board::DefaultSetup();
  OpenFanScreen();
  // Chassis Fan 1: Silent; back to the tabs and down to Chassis Fan 2.
  Keys({keys::kDown, keys::kDown, keys::kEnter, keys::kRight, keys::kEnter, keys::kLeft,
        keys::kDown, keys::kEnter});
  EXPECT_TRUE(Shows(u"Save change ?"));
  machine_.Press(keys::kEnter);  // Yes.
  machine_.Press(keys::kEscape);
  EXPECT_FALSE(Shows(u"Discard change and exit ?"));
  SaveAndReset();
  EXPECT_EQ(ChangedSetupBytes(before), (std::vector<size_t>{60}));
  EXPECT_EQ(StoredSetup().chassis_fan_1.mode, 1);
}

TEST_F(FanCurveScreenTest, ThePointerDragsAPointToAnAllowedValue) {
  OpenFanScreen();
  // The CPU fan in Customize.
  Keys({keys::kDown, keys::kEnter, keys::kRight, keys::kRight, keys::kRight, keys::kRight,
        keys::kRight, keys::kEnter});
  // P1 stands at 40 degrees and 30 %; below the baseline it goes to 0 %.
  machine_.Drag(259 + 200, 561 - 90 + 2, 259 + 200, 600);
  EXPECT_TRUE(Shows(u"Pwm  0％"));
  // Into 1 to 19 %, it goes to 20 %.
  machine_.Drag(259 + 200, 561 + 3, 259 + 200, 561 - 30);
  EXPECT_TRUE(Shows(u"Pwm  20％"));
}

// The units stand at the frame's corners, "％" centred over its left edge and "°C" right of it,
// centred on its bottom edge; the PWM labels hang from their lines, "0" under the frame.
TEST_F(FanCurveScreenTest, TheAxisLabelsStandAtTheFramesEdges) {
  const struct {
    host::Resolution mode;
    Rect frame;  // The frame's box: the plot and its margin.
  } sizes[] = {{{1024, 768}, {257, 260, 504, 304}}, {{1920, 1080}, {447, 360, 904, 404}}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.mode.width);
    machine_.options().modes = {size.mode};
    OpenFanScreen();
    Snapshot("fan-axes-" + std::to_string(size.mode.width));
    const Rect frame = size.frame;
    const auto found = [&](std::u16string_view text) {
      const auto places = FindText(machine_.display(), text);
      return places.empty() ? Rect{} : places.front();
    };
    const Rect percent = found(u"％");
    EXPECT_LE(std::abs(percent.x + percent.width / 2 - frame.x), 2);
    EXPECT_LT(percent.bottom(), frame.y);
    const Rect celsius = found(u"°C");
    EXPECT_GT(celsius.x, frame.right());
    EXPECT_LT(celsius.y, frame.bottom());
    EXPECT_GT(celsius.bottom(), frame.bottom());
    EXPECT_GE(found(u"100").y, frame.y);
    const auto zeros = FindText(machine_.display(), u"0");  // Also the zeros of 50 and 100.
    ASSERT_FALSE(zeros.empty());
    int lowest = 0;
    for (const Rect& zero : zeros) {
      if (zero.x < frame.x) lowest = std::max(lowest, zero.y);
    }
    EXPECT_GE(lowest, frame.bottom());
    machine_.PowerOff();
  }
}

// P1 low at the left edge: its card, which goes right of the marker and above it, then stands
// above P2's marker instead of covering it.
TEST_F(FanCurveScreenTest, TheCardOfAMovedPointLeavesTheLaterMarkersInSight) {
  Setup setup = virtual_board::DefaultSetup();
  setup.chassis_fan_1 = {0, 0, {10, 30, 60, 70, 80}, {20, 25, 60, 80}};
  machine_.variables().Set(kSetupVariableName, kSetupVariableGuid, BytesOf(setup));
  OpenFanScreen();
  const auto p2 = [&] {
    std::vector<uint32_t> pixels;
    for (int y = 484; y < 492; ++y) {
      for (int x = 405; x < 413; ++x) pixels.push_back(machine_.display().Pixel(x, y));
    }
    return pixels;
  };
  // Chassis Fan 1, its modes, the monitors, the points (P3), left to P1.
  Keys({keys::kDown, keys::kDown, keys::kEnter, keys::kRight, keys::kDown, keys::kDown, keys::kLeft,
        keys::kLeft});
  const auto highlighted = p2();
  machine_.Press(keys::kEnter);
  Snapshot("fan-moving-p1-1024");
  EXPECT_TRUE(Shows(u"Temp 10°C"));
  EXPECT_TRUE(p2() == highlighted);
}

// Stored bytes that no screen wrote, other canvas sizes, and whatever the user does: the screen
// neither crashes nor hangs, and leaves when asked.
TEST_F(FanCurveScreenTest, ASetupFullOfOnesAndRandomInputAtOtherSizesRunClean) {
  for (const host::Resolution mode : {host::Resolution{1280, 800}, {1920, 1080}}) {
    machine_.options().modes = {mode};
    machine_.variables().Set(kSetupVariableName, kSetupVariableGuid, Bytes(sizeof(Setup), 0xFF));
    OpenFanScreen();
    Snapshot("fan-all-" + std::to_string(mode.width));
    std::mt19937 random(mode.width);
    const host::Key keys[] = {keys::kLeft, keys::kRight, keys::kUp, keys::kDown, keys::kEnter};
    for (int step = 0; step < 40; ++step) {
      const int x = static_cast<int>(random() % mode.width);
      const int y = static_cast<int>(random() % mode.height);
      switch (random() % 4) {
        case 0:
          machine_.Drag(x, y, x + static_cast<int>(random() % 61) - 30, y + 20);
          break;
        case 1:
          machine_.MoveMouse(x, y);
          break;
        default:
          machine_.Press(keys[random() % std::size(keys)]);
      }
      // A question answered No leaves the screen open; one answered Yes closes it.
      if (Shows(u"Save change ?") || Shows(u"Discard change and exit ?")) {
        machine_.Press(keys::kRight);
        machine_.Press(keys::kEnter);
      }
      if (!Shows(u"All Fans Setting")) Open(u"Ventora");
    }
    // Into the Customize mode of the CPU fan, to look at it.
    if (Shows(u"Discard change and exit ?")) machine_.Press(keys::kEnter);
    machine_.Press(keys::kEscape);
    if (Shows(u"Discard change and exit ?")) machine_.Press(keys::kEnter);
    EXPECT_FALSE(Shows(u"All Fans Setting"));
    Open(u"Ventora");
    Keys({keys::kDown, keys::kEnter, keys::kRight, keys::kLeft, keys::kLeft, keys::kLeft,
          keys::kLeft, keys::kLeft});
    Snapshot("fan-cpu-" + std::to_string(mode.width));
  }
}

// The operating system can write `Setup`. A mode or a monitor byte that no screen writes is read,
// and goes back, as Silent and the processor, and no key or pointer takes it for a button.
TEST_F(FanCurveScreenTest, ModeAndMonitorBytesOutOfRangeAreReadAsSilentAndTheProcessor) {
  struct Case {
    int tab;
    size_t offset;
    uint8_t mode, monitor;
    uint8_t saved_mode, saved_monitor;
  };
  const Case cases[] = {
      {1, 49, 0xFF, 0, 1, 0},
      {1, 49, 0x80, 0xFF, 1, 0xFF},  // The CPU fan has no monitor choice to write back.
      {2, 60, 1, 0x80, 1, 0},
      {3, 82, 5, 1, 1, 1},
      {4, 93, 0, 2, 0, 0},  // Customize, so that the keys pass the points.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    Setup setup = virtual_board::DefaultSetup();
    MutableBytesOf(setup)[c.offset] = c.mode;
    MutableBytesOf(setup)[c.offset + 1] = c.monitor;
    machine_.variables().Set(kSetupVariableName, kSetupVariableGuid, BytesOf(setup));
    OpenFanScreen();
    for (int i = 0; i < c.tab; ++i) machine_.Press(keys::kDown);
    // Up from the buttons, down from the modes, right in them, up from the monitors and the
    // points: each puts the pointer on the button that it lights.
    Keys({keys::kEnter, keys::kRight, keys::kDown, keys::kUp, keys::kRight, keys::kDown,
          keys::kDown, keys::kUp, keys::kUp, keys::kUp, keys::kRight, keys::kRight});
    for (int x = 220; x < 1024; x += 40) machine_.MoveMouse(x, 150);
    for (int x = 500; x < 760; x += 20) machine_.MoveMouse(x, 230);
    machine_.Press(keys::kEscape);
    EXPECT_FALSE(Shows(u"Discard change and exit ?"));
    SaveAndReset();
    Setup expected = setup;
    MutableBytesOf(expected)[c.offset] = c.saved_mode;
    MutableBytesOf(expected)[c.offset + 1] = c.saved_monitor;
    EXPECT_EQ(ChangedSetupBytes(expected), std::vector<size_t>{});
  }
}

// The Discard, Apply and Exit pictures keep a clear band inside their borders in every language:
// there the German or Japanese screen shows what the English one shows.
TEST_F(FanCurveScreenTest, TranslatedButtonLabelsStayInsideTheirPictures) {
  const struct {
    host::Resolution mode;
    Rect discard;  // Apply and Exit follow at a quarter of its width apart.
    int band;
  } sizes[] = {{{1024, 768}, {690, 685, 90, 36}, 10}, {{1920, 1080}, {1242, 950, 180, 50}, 28}};
  for (const auto& size : sizes) {
    const int step = size.discard.width + size.discard.width / 4;
    const Rect buttons[] = {size.discard, size.discard.Moved({step, 0}),
                            size.discard.Moved({2 * step, 0})};
    ExpectButtonBandsAsInEnglish(size.mode, buttons, size.band, [&] { Open(u"Ventora"); }, "fan");
  }
}

// Where a label stands, and in which size, in the language that the screen shows.
struct ShownLabel {
  std::u16string text;
  FoundText found;
};

// How many pixels a label leaves clear before the outline of its button's face, to the left and
// to the right, along its middle row. -1 where no outline is found.
std::pair<int, int> RoomToOutline(const host::Display& display, Rect label) {
  constexpr Color kOutline = 0xFFF600;
  const int y = label.y + label.height / 2;
  const int width = static_cast<int>(display.resolution().width);
  const auto clear = [&](int from, int step) {
    for (int x = from; x >= 0 && x < width; x += step) {
      if ((display.Pixel(x, y) & 0xFFFFFF) == kOutline) return (x - from) * step;
    }
    return -1;
  };
  return {clear(label.x - 1, -1), clear(label.right(), 1)};
}

// Every row of buttons shows its labels in one size, in every language, and a long translation
// shrinks the row rather than coming near a border: tabs and monitor buttons keep their padding
// inside the outline of their faces, and the modes stand on one baseline.
TEST_F(FanCurveScreenTest, EachRowOfButtonsShowsItsLabelsInOneSizeInsideTheirBorders) {
  // The rows' places, and the padding of a tab's or a monitor button's text.
  const struct {
    host::Resolution mode;
    Rect tabs, modes, monitors, actions;
    int pad;
  } sizes[] = {{{1024, 768},
                {0, 150, 200, 480},
                {207, 130, 817, 55},
                {207, 215, 817, 38},
                {690, 685, 334, 36},
                10},
               {{1920, 1080},
                {0, 210, 360, 780},
                {367, 170, 1553, 80},
                {367, 301, 1553, 58},
                {1242, 950, 678, 50},
                60}};
  const std::vector<EFI_STRING_ID> tabs = {strings::kAllFansSetting, strings::kCpuFan,
                                           strings::kChassisFan1, strings::kChassisFan2,
                                           strings::kChassisFan3};
  const std::vector<EFI_STRING_ID> modes = {strings::kFanModeSilent, strings::kFanModeStandard,
                                            strings::kFanModePerformance,
                                            strings::kFanModeFullSpeed, strings::kFanModeCustomize};
  const std::vector<EFI_STRING_ID> monitors = {strings::kFanMonitorCpu, strings::kFanMonitorBoard};
  const std::vector<EFI_STRING_ID> actions = {strings::kFanDiscard, strings::kFanApply,
                                              strings::kFanExit};
  for (const auto& size : sizes) {
    machine_.options().modes = {size.mode};
    for (const Language& language : kLanguages) {
      SCOPED_TRACE(testing::Message() << language.code << " " << size.mode.width);
      SetLanguage(language.code);
      EnterSetup();
      GoToTab(language.tools);
      Open(u"Ventora");
      // Chassis Fan 1 shows every mode and both monitors; its tab is lit, the others are not.
      Keys({keys::kDown, keys::kDown, keys::kEnter});
      SaveLanguageShot("fan-rows", language.code);
      const auto shown = [&](const std::vector<EFI_STRING_ID>& ids, Rect row) {
        std::vector<ShownLabel> labels;
        for (const EFI_STRING_ID id : ids) {
          const std::u16string text = OwnString(id);
          std::vector<FoundText> found = FindSizedText(machine_.display(), text);
          std::erase_if(found,
                        [&](const FoundText& f) { return row.Intersect(f.place) != f.place; });
          EXPECT_EQ(found.size(), 1u) << UnicodeToAscii(text);
          if (!found.empty()) labels.push_back({text, found.front()});
        }
        return labels;
      };
      const auto expect_one_size = [](const std::vector<ShownLabel>& labels) {
        for (const ShownLabel& label : labels) {
          EXPECT_EQ(label.found.size, labels.front().found.size) << UnicodeToAscii(label.text);
        }
      };
      const auto expect_padding = [&](const std::vector<ShownLabel>& labels) {
        for (const ShownLabel& label : labels) {
          const auto [left, right] = RoomToOutline(machine_.display(), label.found.place);
          EXPECT_GE(left, size.pad) << UnicodeToAscii(label.text);
          EXPECT_GE(right, size.pad) << UnicodeToAscii(label.text);
        }
      };
      auto tab_labels = shown(tabs, size.tabs);
      expect_padding(tab_labels);
      // The lit tab is drawn larger.
      if (tab_labels.size() == tabs.size()) tab_labels.erase(tab_labels.begin() + 2);
      expect_one_size(tab_labels);
      const auto mode_labels = shown(modes, size.modes);
      expect_one_size(mode_labels);
      for (const ShownLabel& label : mode_labels) {
        EXPECT_EQ(label.found.baseline, mode_labels.front().found.baseline)
            << UnicodeToAscii(label.text);
      }
      const auto monitor_labels = shown(monitors, size.monitors);
      expect_one_size(monitor_labels);
      expect_padding(monitor_labels);
      expect_one_size(shown(actions, size.actions));
      machine_.PowerOff();
    }
  }
}

TEST_F(FanCurveScreenTest, OutsideAFormCallbackTheScreenDoesNotOpen) {
  EnterSetup();
  EFI_STATUS status = EFI_SUCCESS;
  machine_.Run([&] { status = fan_curve::ShowFanScreen(); });
  EXPECT_EQ(status, EFI_NOT_READY);
}

}  // namespace
}  // namespace parlen::test
