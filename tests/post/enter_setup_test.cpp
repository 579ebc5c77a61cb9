// The board's own pages, from Del to the reset.
#include "post/enter_setup.h"

#include "boot/legacy_order.h"
#include "browser/browser_view.h"
#include "browser/setup_session.h"
#include "graphics/screen.h"
#include "platform/hii_strings.h"
#include "platform/post_state.h"
#include "resources/string_ids.h"
#include "tests/support/boot_variables.h"
#include "tests/support/setup_machine.h"
#include "uefi/services.h"
#include "uefi/vendor/post_services.h"
#include "virtual_board/settings.h"

namespace parlen::test {
namespace {

using virtual_board::DefaultSetup;

class EnterSetupTest : public SetupMachine {
 protected:
  // Its loader adds `name` to the log, and returns.
  void AddOption(uint16_t number, std::u16string name, uint32_t attributes = LOAD_OPTION_ACTIVE) {
    disk_.AddProgram(u"\\" + name, [this, name](EFI_HANDLE) {
      log_ += name;
      if (in_loader_) in_loader_();
      return EFI_SUCCESS;
    });
    SetBootOption(machine_.variables(), number,
                  LoadOption(name, disk_.PathOf(u"\\" + name), attributes));
  }

  void AddThreeOptions() {
    AddOption(0x11, u"Alder");
    AddOption(0x12, u"Birch", LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
    AddOption(0x13, u"Cedar");
    SetNumbers(machine_.variables(), u"BootOrder", {0x11, 0x12, 0x13});
  }

  // Without the options that the board adds for its devices.
  Numbers StoredOrder() {
    Numbers order = GetNumbers(machine_.variables(), u"BootOrder");
    std::erase_if(order, [](uint16_t number) { return number < 0x11; });
    return order;
  }

  void StoreSetup(const Setup& setup) {
    machine_.variables().Set(kSetupVariableName, kSetupVariableGuid, BytesOf(setup));
  }

  void ChooseSpeed(std::u16string_view speed) {
    GoToTab(u"Advanced");
    Choose(u"Double-Click Speed", speed);
  }

  void RunExitItem(std::u16string_view prompt) {
    GoToTab(u"Exit");
    GoToItem(prompt);
    Confirm(keys::kEnter);
  }

  host::Disk& disk_ = machine_.AddDisk();
  std::u16string log_;
  std::function<void()> in_loader_;
};

constexpr uint8_t kSlow = 8;
constexpr uint8_t kNormal = 4;
constexpr uint8_t kFast = 2;

TEST_F(EnterSetupTest, DelOpensEightTabsThatWrapAround) {
  EnterSetup();
  for (const auto* title : {u"Main", u"Performance", u"Advanced", u"Tools", u"Monitor", u"Security",
                            u"Boot", u"Exit"}) {
    EXPECT_EQ(PageTitle(), title);
    machine_.Press(keys::kRight);
  }
  EXPECT_EQ(PageTitle(), u"Main");
  machine_.Press(keys::kLeft);
  EXPECT_EQ(PageTitle(), u"Exit");
  EXPECT_TRUE(Shows(u"Performance"));
  EXPECT_TRUE(
      GetOwnString(strings::kVersionBanner).starts_with(u"Parlen Setup version 1.00.0001."));
}

TEST_F(EnterSetupTest, AChangeIsStoredOnlyByYesAndOutlivesTheReset) {
  EnterSetup();
  ChooseSpeed(u"Fast");
  machine_.Press({keys::F(10), keys::kRight, keys::kEnter, keys::kEscape, keys::kEscape});
  ASSERT_TRUE(machine_.running());
  EXPECT_EQ(StoredSetup().double_click_time, kNormal);

  SaveAndReset();
  Setup expected = DefaultSetup();
  expected.double_click_time = kFast;
  EXPECT_TRUE(SameBytes(BytesOf(StoredSetup()), BytesOf(expected)));

  EnterSetup();
  GoToTab(u"Advanced");
  EXPECT_TRUE(Shows(u"Fast"));
}

TEST_F(EnterSetupTest, DiscardingDropsTheChange) {
  EnterSetup();
  ChooseSpeed(u"Fast");
  Confirm(keys::kEscape);
  ASSERT_TRUE(machine_.RunUntilStopped());
  EXPECT_EQ(machine_.reset_request(), EfiResetCold);
  EXPECT_EQ(StoredSetup().double_click_time, kNormal);

  EnterSetup();
  GoToTab(u"Advanced");
  const std::vector<uint32_t> untouched = machine_.display().Pixels();
  machine_.Press({u'+', keys::kEnter});
  Confirm(keys::F(7));  // With the list open.
  EXPECT_TRUE(std::equal(untouched.begin(), untouched.begin() + 1024 * 720,
                         machine_.display().Pixels().begin()));
  SaveAndReset();
  EXPECT_EQ(StoredSetup().pointer, DefaultSetup().pointer);
}

TEST_F(EnterSetupTest, DefaultsAndUserDefaultsComeBack) {
  EnterSetup();
  ChooseSpeed(u"Slow");
  RunExitItem(u"Save as User Defaults");
  RunExitItem(u"Save Changes");
  EXPECT_EQ(StoredSetup().double_click_time, kSlow);
  Confirm(keys::F(9));
  SaveAndReset();
  EXPECT_EQ(StoredSetup().double_click_time, kNormal);

  EnterSetup();
  RunExitItem(u"Restore User Defaults");
  RunExitItem(u"Save Changes and Exit");
  ASSERT_TRUE(machine_.RunUntilStopped());
  EXPECT_EQ(StoredSetup().double_click_time, kSlow);
}

TEST_F(EnterSetupTest, TheDriverOrderIsEditedAndTakesEffect) {
  for (const auto& [variable, name] : {std::pair{u"Driver0001", u"Oak"}, {u"Driver0002", u"Elm"}}) {
    disk_.AddProgram(name, [this, name](auto...) {
      log_ += name;
      return EFI_SUCCESS;
    });
    machine_.variables().Set(variable, EFI_GLOBAL_VARIABLE, LoadOption(name, disk_.PathOf(name)));
  }
  SetNumbers(machine_.variables(), u"DriverOrder", {1, 2});
  EnterSetup();
  EXPECT_EQ(std::exchange(log_, {}), u"OakElm");
  GoToTab(u"Boot");
  GoToItem(u"Driver Option 2");
  machine_.Press(u'+');
  SaveAndReset();
  machine_.PowerOn();
  EXPECT_EQ(log_, u"ElmOak");
}

TEST_F(EnterSetupTest, TheBootOrderIsEditedTakesEffectAndHasADefault) {
  AddThreeOptions();
  EnterSetup();
  GoToTab(u"Boot");
  EXPECT_FALSE(Shows(u"Birch"));
  machine_.Press(u'+');  // The first entry has nowhere to go.
  EXPECT_FALSE(Session().setup_changes_pending);
  GoToItem(u"Boot Option 2");
  machine_.Press(u'+');
  SaveAndReset();
  EXPECT_EQ(StoredOrder(), (Numbers{0x13, 0x11, 0x12}));

  machine_.PowerOn();
  ASSERT_TRUE(machine_.RunUntil([&] { return !log_.empty(); }));
  EXPECT_TRUE(log_.starts_with(u"Cedar"));

  EnterSetup();
  Confirm(keys::F(9));
  SaveAndReset();
  EXPECT_EQ(StoredOrder(), (Numbers{0x11, 0x13, 0x12}));

  EnterSetup();
  GoToTab(u"Boot");
  Choose(u"Boot Option 1", u"Cedar");
  SaveAndReset();
  EXPECT_EQ(StoredOrder(), (Numbers{0x13, 0x11, 0x12}));
}

TEST_F(EnterSetupTest, ABootOverrideBootsAtOnceAndSetupComesBack) {
  AddThreeOptions();
  EnterSetup();
  GoToTab(u"Exit");
  EXPECT_FALSE(Shows(u"Birch"));
  Open(u"Cedar");
  EXPECT_EQ(log_, u"Cedar");
  EXPECT_EQ(FocusedPrompt(), u"Cedar");
  ASSERT_TRUE(ClickText(machine_, u"Advanced"));

  // A change that needs a reset cannot be booted past.
  ChooseSpeed(u"Fast");
  GoToTab(u"Exit");
  Open(u"Alder");
  EXPECT_TRUE(Shows(u"Save configuration changes and exit setup?"));
  EXPECT_EQ(log_, u"Cedar");
}

TEST_F(EnterSetupTest, AProgramStartedFromSetupCanEnterItAgain) {
  AddThreeOptions();
  in_loader_ = [] { LocateProtocol<PostServicesProtocol>()->PostBootFlow(); };
  EnterSetup();
  GoToTab(u"Exit");
  Open(u"Cedar");
  EXPECT_EQ(GetPostState(), PostState::kInSetup);
  ChooseSpeed(u"Fast");
  SaveAndReset();
  EXPECT_EQ(StoredSetup().double_click_time, kFast);
}

// Another driver's forms, sent before the POST flow, whose callback starts the flow: while they
// open, and after a change.
TEST_F(EnterSetupTest, AFlowStartedInsideAnotherDriversFormsOnlyRunsThem) {
  AddThreeOptions();
  AddForm({ifr::OneOf({1, text_(u"Stripe Size"), 0, kTestStore.At(0), ifr::kInteractive},
                      {ifr::Option(text_(u"Small"), 0), ifr::Option(text_(u"Large"), 1)})});
  std::optional<EFI_STATUS> flow;
  EFI_BROWSER_ACTION starting_action = EFI_BROWSER_ACTION_FORM_OPEN;
  disk_.AddProgram(u"\\raid", [&](EFI_HANDLE) {
    driver_->on_callback = [&](const TestFormDriver::Call& call) {
      if (call.action == starting_action)
        flow = LocateProtocol<PostServicesProtocol>()->PostBootFlow();
      return EFI_SUCCESS;
    };
    auto* browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
    const EFI_HII_HANDLE handle = text_.handle();
    return browser->SendForm(browser, &handle, 1, &kTestFormSetGuid, 0, nullptr, nullptr);
  });
  machine_.variables().Set(u"Driver0001", EFI_GLOBAL_VARIABLE,
                           LoadOption(u"RAID", disk_.PathOf(u"\\raid")));
  SetNumbers(machine_.variables(), u"DriverOrder", {1});

  // There is no setup to go back into yet.
  machine_.PowerOn();
  ASSERT_TRUE(WaitForText(machine_, u"Stripe Size", std::chrono::seconds(30)));
  EXPECT_EQ(flow, EFI_NOT_READY);
  EXPECT_EQ(log_, u"");

  flow.reset();
  starting_action = EFI_BROWSER_ACTION_CHANGED;
  machine_.PowerOn();
  ASSERT_TRUE(WaitForText(machine_, u"Stripe Size", std::chrono::seconds(30)));
  machine_.Press(u'+');
  machine_.RunFor(std::chrono::seconds(5));
  EXPECT_EQ(log_, u"");
  EXPECT_EQ(GetPostState(), PostState::kInSetup);
  EXPECT_TRUE(Shows(u"Stripe Size"));
  machine_.Run([] { View().Quit(); });
  machine_.RunFor(std::chrono::seconds(1));
  EXPECT_EQ(flow, EFI_SUCCESS);
  EXPECT_TRUE(Shows(u"Stripe Size")) << "the forms around the flow are gone";
}

TEST_F(EnterSetupTest, TheFirstPageFollowsItsSetting) {
  const std::pair<uint8_t, std::u16string> cases[] = {
      {2, u"Advanced"}, {5, u"Boot"}, {6, u"Security"}, {8, u"Pinboard"}, {9, u"Main"}};
  for (const auto& [value, title] : cases) {
    Setup setup = DefaultSetup();
    setup.first_page = value;
    StoreSetup(setup);
    EnterSetup();
    EXPECT_EQ(PageTitle(), title) << int{value};
  }
}

TEST_F(EnterSetupTest, TheOperatingSystemCanAskForSetup) {
  AddThreeOptions();
  machine_.variables().Set(u"OsIndications", EFI_GLOBAL_VARIABLE,
                           BytesOf(uint64_t{EFI_OS_INDICATIONS_BOOT_TO_FW_UI}));
  machine_.PowerOn();
  WaitForSetup();
  EXPECT_EQ(PageTitle(), u"Main");
  EXPECT_EQ(log_, u"");
}

TEST_F(EnterSetupTest, TheMouseAloneChangesAndSavesAValueInEveryLayout) {
  for (const host::Resolution mode : {host::Resolution{1024, 768}, {1280, 800}, {1920, 1080}}) {
    machine_.options().modes = {mode};
    StoreSetup(DefaultSetup());
    EnterSetup();
    EXPECT_EQ(machine_.display().resolution(), mode);
    for (const auto* text :
         {u"Advanced", u"Double-Click Speed", u"Slow", u"Exit", u"Save Changes and Exit", u"Yes"}) {
      ASSERT_TRUE(ClickText(machine_, text));
    }
    ASSERT_TRUE(machine_.RunUntilStopped());
    EXPECT_EQ(StoredSetup().double_click_time, kSlow);
  }
}

// The large layout's pointer and QR picture are drawn larger, as its rows and letters are; the
// QR picture still keeps inside the help panel.
TEST_F(EnterSetupTest, ThePointerAndTheQrPictureTakeTheLayoutsScale) {
  constexpr uint32_t kQrLight = 0xE6E8EC;
  struct Sizes {
    Size pointer, qr;
  };
  // The bounds of the pixels for which `wanted` holds.
  const auto bounds = [](int width, int height, auto wanted) {
    int left = width, top = height, right = 0, bottom = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!wanted(x, y)) continue;
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
      }
    }
    return left < right ? Rect{left, top, right - left, bottom - top} : Rect{};
  };
  const auto measure = [&](host::Resolution mode, Point blank) {
    machine_.options().modes = {mode};
    EnterSetup();
    const int width = static_cast<int>(mode.width);
    const std::vector<uint32_t> before = machine_.display().Pixels();
    machine_.MoveMouse(blank.x, blank.y);
    const std::vector<uint32_t> after = machine_.display().Pixels();
    const Rect pointer = bounds(width, static_cast<int>(mode.height), [&](int x, int y) {
      return IsPointInRect(Rect::At(blank, {60, 60}), {x, y}) &&
             before[y * width + x] != after[y * width + x];
    });
    const Rect qr = bounds(width, static_cast<int>(mode.height),
                           [&](int x, int y) { return after[y * width + x] == kQrLight; });
    const Rect help = Layout().frame_rect(FrameType::kHelp);
    EXPECT_EQ(qr.Intersect(help), qr);
    machine_.PowerOff();
    return Sizes{pointer.size(), qr.size()};
  };
  const Sizes small = measure({1024, 768}, {300, 690});
  const Sizes large = measure({1920, 1080}, {600, 960});
  EXPECT_GE(small.pointer.height, 15);
  EXPECT_GE(large.pointer.height * 10, small.pointer.height * 14);
  EXPECT_GE(large.pointer.width * 10, small.pointer.width * 14);
  EXPECT_GE(small.qr.height, 60);
  EXPECT_GT(large.qr.height, small.qr.height);
}

TEST_F(EnterSetupTest, ASmallScreenFollowsTheFocusAndThePointer) {
  machine_.options().modes = {{800, 600}};
  AddThreeOptions();
  AddOption(0x14, u"Damson");
  EnterSetup();
  machine_.MoveMouse(5, 5);
  GoToTab(u"Exit");
  GoToItem(u"Damson");
  machine_.RunFor(std::chrono::seconds(2));
  EXPECT_TRUE(Shows(u"Damson"));
  EXPECT_FALSE(Shows(u"Security"));
  machine_.MoveMouse(799, 5);
  EXPECT_TRUE(Shows(u"Security"));
  EXPECT_TRUE(Shows(u"Description"));
}

TEST_F(EnterSetupTest, TheHealthListsAreFilled) {
  EnterSetup();
  GoToTab(u"Tools");
  Open(u"Driver Health");
  EXPECT_TRUE(FocusedPrompt().starts_with(u"Settings Guard"));
  machine_.Press(keys::kEnter);
  EXPECT_TRUE(Shows(u"Stored Settings"));
  EXPECT_TRUE(Shows(u"Settings Backup"));
}

TEST_F(EnterSetupTest, TheDrivesOfALegacyGroupChangePlaces) {
  machine_.AddDisk(host::DiskKind::kSata, 1);
  Setup setup = DefaultSetup();
  setup.legacy_bios = true;
  StoreSetup(setup);
  const auto stored_drives = [&] {
    const auto order =
        machine_.variables().Get(kLegacyDevOrderVariableName, kLegacyDevOrderVariableGuid);
    return LegacyGroupAt(order.value_or(Bytes()), 0).value_or(LegacyGroup()).entries;
  };
  EnterSetup();
  const Numbers before = stored_drives();
  ASSERT_EQ(before.size(), 2u);
  GoToTab(u"Boot");
  Open(u"Hard Drive BBS Priorities");
  GoToItem(u"Device 2");
  machine_.Press(u'+');
  SaveAndReset();
  EXPECT_EQ(stored_drives(), (Numbers{before[1], before[0]}));
}

}  // namespace
}  // namespace parlen::test
