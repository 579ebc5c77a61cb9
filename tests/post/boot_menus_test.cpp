#include <gtest/gtest.h>

#include "boot/flow_state.h"
#include "driver/hook_table.h"
#include "platform/events.h"
#include "platform/module_state.h"
#include "platform/print.h"
#include "platform/variables.h"
#include "tests/post/menu_fixture.h"
#include "uefi/vendor/boot_flow.h"

namespace parlen::test {
namespace {

class BootMenuTest : public MenuFixture {
 protected:
  void AddOptions(uint16_t count) {
    for (uint16_t number = 0; number < count; ++number) {
      AddOption(number, UnicodeSPrint(u"Entry %02d", number));
    }
  }

  void OpenMenu() {
    SetNumbers(variables(), u"Timeout", {0xFFFF});
    machine_.PowerOn();
    machine_.Press(keys::F(11));
    machine_.RunFor(1s);
  }

  // The bounding box of the highlight bar or button.
  Rect Highlight() {
    const auto [width, height] = machine_.display().resolution();
    Point first{INT32_MAX, INT32_MAX};
    Point last;
    for (int y = height / 8; y < int(height); ++y) {
      for (int x = 0; x < int(width); ++x) {
        if (machine_.display().Pixel(x, y) != 0xFFC600) continue;
        first = {std::min(first.x, x), std::min(first.y, y)};
        last = {std::max(last.x, x), std::max(last.y, y)};
      }
    }
    return {first.x, first.y, last.x - first.x + 1, last.y - first.y + 1};
  }
};

TEST_F(BootMenuTest, ARowBootsItsOwnOptionPastHiddenOnesAndTheMenuComesBack) {
  AddOption(1, u"One");
  AddOption(2, u"Secret", LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
  AddOption(3, u"Three");
  AddOption(4, u"Not active", 0);
  OpenMenu();
  EXPECT_TRUE(Shows(u"Please select boot device:"));
  EXPECT_FALSE(Shows(u"Secret"));
  EXPECT_EQ(Highlight(), (Rect{344 + 16, 283 + 43, 304, 28}));

  machine_.Press({keys::kDown, keys::kEnter});
  ASSERT_TRUE(WaitForText(machine_, u"Not active"));
  EXPECT_EQ(
      variables().GetAs<uint32_t>(u"BbsPopupCalled", Guid("B540A530-6978-4DA7-91CB-7207D764D262")),
      0x55AA55AAu);
  ASSERT_TRUE(ClickText(machine_, u"Not active"));
  ASSERT_TRUE(WaitForText(machine_, u"Boot Default"));
  EXPECT_EQ(booted_, (Numbers{3, 4}));
}

TEST_F(BootMenuTest, LeavingWithoutAChoiceBootsByOrderOrEntersSetup) {
  AddOptions(2);
  SetNumbers(variables(), u"BootOrder", {1, 0});
  stay_in_loader_ = true;
  const struct {
    std::vector<host::Key> keys;
    bool setup;
  } cases[] = {
      {{keys::kEscape}, false},
      {{keys::kTab, keys::kTab, keys::kEnter}, false},
      {{keys::kTab, keys::kTab, keys::kTab, keys::kDown, keys::kEnter}, false},
      {{keys::kTab, keys::kEnter}, true},
  };
  for (const auto& each : cases) {
    booted_.clear();
    OpenMenu();
    for (const host::Key key : each.keys) machine_.Press(key);
    machine_.RunFor(1s);
    EXPECT_EQ(booted_, each.setup ? Numbers{} : Numbers{1});
    EXPECT_EQ(Flow().setup_running_from_post, each.setup);
  }
}

TEST_F(BootMenuTest, AMenuThatOpenedBeforeTheWaitIsNotFollowedByIt) {
  AddOptions(1);
  machine_.AddDriver([](host::Core&) { WriteBootFlowVariable(BootFlow::kBootMenu); });
  OpenMenu();
  stay_in_loader_ = true;
  machine_.Press(keys::kEscape);
  EXPECT_EQ(WaitForBoot(), 0);
}

TEST_F(BootMenuTest, EnterAfterAnArrowKeyIsNotCaughtByTheButtonUnderThePointer) {
  AddOptions(2);
  OpenMenu();
  const Rect button = FindText(machine_.display(), u"Enter Setup").at(0);
  machine_.MoveMouse(button.x, button.y + button.height / 2);
  machine_.Press({keys::kDown, keys::kEnter});
  EXPECT_EQ(WaitForBoot(), 1);
}

TEST_F(BootMenuTest, ManyEntriesScrollAndALongOneStaysOnTheCanvas) {
  AddOptions(19);
  AddOption(19, std::u16string(500, u'W'));
  OpenMenu();
  EXPECT_TRUE(Shows(u"Entry 14"));
  EXPECT_FALSE(Shows(u"Entry 15"));
  EXPECT_GT(Highlight().x, 0);
  EXPECT_LT(Highlight().right(), 1024 - 24);
  machine_.Press(keys::kPageDown, 2);
  EXPECT_TRUE(Shows(u"WW..."));
  machine_.Press(keys::kEnter);
  EXPECT_EQ(WaitForBoot(), 19);
}

TEST_F(BootMenuTest, WithoutEntriesItSaysSoAndOffersAReboot) {
  OpenMenu();
  EXPECT_TRUE(Shows(u"No boot device detected."));
  machine_.Press(keys::kEnter);
  ASSERT_TRUE(ClickText(machine_, u"Reboot"));
  EXPECT_EQ(machine_.reset_request(), EfiResetCold);
}

// A board that lists no menu of its own.
class TextBootMenuTest : public BootMenuTest {
 protected:
  struct PlainBoard {
    HookTable hooks = kHookTable;
    Result<ProtocolWatch> watch = WatchProtocol(kPostTimeoutStartEventGuid, [this] {
      hooks.show_boot_menu.handlers = {};
      hooks.boot_menu_selection.handlers = {};
      hooks.before_boot_order.handlers = {[] { ++State<PlainBoard>().before_boot_order_calls; }};
      InstallHookTable(hooks);
    });
    int before_boot_order_calls = 0;
  };

  TextBootMenuTest() {
    machine_.AddDriver([](host::Core&) { State<PlainBoard>(); });
  }
  std::u16string Row(size_t row) { return machine_.text_screen().Line(row).substr(17); }
};

TEST_F(TextBootMenuTest, ScrollsWithTheSelectionAndStartsAfreshAfterABoot) {
  AddOptions(12);
  OpenMenu();
  EXPECT_EQ(Row(8), u"│            BBS MENU             │");
  EXPECT_EQ(Row(9), u"├─────────────────────────────────┤");
  machine_.Press(keys::kDown, 9);
  EXPECT_EQ(Row(10), u"│  Entry 02                      ▲│");
  EXPECT_EQ(Row(17), u"│  Entry 09                       │");
  EXPECT_EQ(Row(18), u"└────────────────────────────────▼┘");
  EXPECT_EQ(machine_.text_screen().At(20, 16).attribute, 7);
  EXPECT_EQ(machine_.text_screen().At(20, 17).attribute, 15);
  machine_.Press(keys::kEnter);
  EXPECT_EQ(WaitForBoot(), 9);
  machine_.RunFor(1s);
  EXPECT_EQ(Row(10), u"│  Entry 00                       │");
}

TEST_F(TextBootMenuTest, ShortensACopyOfALongNameAndEscBootsTheFirstVisibleEntry) {
  const std::u16string name = u"0123456789012345678901234567890123456789";
  AddOption(1, u"Secret", LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
  AddOption(2, name);
  OpenMenu();
  machine_.Press({keys::kDown, keys::kUp, keys::kUp});
  EXPECT_EQ(Row(10), u"│  0123456789012345678901234...   │");
  EXPECT_EQ(Row(11), u"└─────────────────────────────────┘");
  machine_.Press(keys::kEscape);
  EXPECT_EQ(WaitForBoot(), 2);
  EXPECT_EQ(State<PlainBoard>().before_boot_order_calls, 1);
  EXPECT_EQ(FindBootOption(2)->description, name);
}

TEST_F(TextBootMenuTest, KeysTypedFasterThanTheMenuDrawsAreEachTaken) {
  AddOptions(4);
  OpenMenu();
  for (const host::Key key : {keys::kDown, keys::kDown, keys::kEnter}) {
    machine_.core().keyboard().Press(key);
  }
  EXPECT_EQ(WaitForBoot(), 2);
}

TEST_F(TextBootMenuTest, WithOnlyHiddenOptionsNoMenuWaitsAndTheBootGoesOn) {
  AddOption(1, u"Secret", LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
  SetNumbers(variables(), u"BootOrder", {1});
  OpenMenu();
  EXPECT_FALSE(machine_.text_screen().Shows(u"BBS MENU"));
  EXPECT_EQ(WaitForBoot(), 1);
}

}  // namespace
}  // namespace parlen::test
