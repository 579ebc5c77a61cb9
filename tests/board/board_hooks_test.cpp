/*
 * Powers on a virtual board and follows it to a loader or into setup, checking the notices on the
 * text screen and the variables that are left behind. The fixture's disk holds a loader that sets
 * a flag when it runs, and tests wait for that flag or for a text with a time limit. Variables
 * outlast a power-on, so a second boot in the same test meets what the first one left. The tests
 * without the fixture call the reset rule and the clock code directly, with tables of cases.
 */
#include <gtest/gtest.h>

#include "board/setup_upkeep.h"
#include "host/core.h"
#include "platform/print.h"
#include "tests/support/boot_variables.h"
#include "tests/support/setup_machine.h"
#include "uefi/services.h"
#include "uefi/vendor/board_services.h"
#include "virtual_board/board_services.h"
#include "virtual_board/settings.h"

namespace parlen::test {
namespace {

using namespace std::chrono_literals;
using virtual_board::kVirtualBoardGuid;

class BoardHooksTest : public SetupMachine {
 protected:
  BoardHooksTest() {
    host::Disk& disk = machine_.AddDisk();
    disk.AddProgram(u"\\loader.efi", [this](EFI_HANDLE) {
      booted_ = true;
      // The loader never returns, so the machine stays at this point of the boot and the text
      // screen can still be examined.
      for (size_t index;;) BootServices().WaitForEvent(1, &SystemTable().ConIn->WaitForKey, &index);
      return EFI_SUCCESS;
    });
    SetBootOption(nvram(), 1, LoadOption(u"Loader", disk.PathOf(u"\\loader.efi")));
    SetNumbers(nvram(), u"BootOrder", {1});
    SetNumbers(nvram(), u"Timeout", {1});
  }

  host::VariableStore& nvram() { return machine_.variables(); }
  void SetToken(uint16_t token, uint8_t value) {
    // The token becomes four upper-case hex digits of the name: 0x8230 is stored as Cmos8230, the
    // name that the tests look up afterwards.
    nvram().Set(UnicodeSPrint(u"Cmos%04X", token), kVirtualBoardGuid, BytesOf(value),
                kStoredBootVariable);
  }
  // The flag keeps its value over a power-on. A test that boots twice must clear it in between, or
  // the first boot would count for the second.
  bool Boots() {
    return machine_.RunUntil([this] { return booted_; }, 30s);
  }
  bool TextShows(std::u16string_view text) { return machine_.text_screen().Shows(text); }

  bool booted_ = false;
};

TEST_F(BoardHooksTest, ALostClockWaitsForF1AndTheNextBootIsClean) {
  // The first token alone is enough for the notice, as the hot-key test below shows. Both must be
  // gone after the boot.
  SetToken(0x8230, 0xA5);
  SetToken(0x8238, 0x5A);
  machine_.PowerOn();
  ASSERT_TRUE(machine_.RunUntil([this] { return TextShows(u"Press F1 to Continue"); }, 20s));
  EXPECT_TRUE(TextShows(u"CMOS Date/Time Not Set"));
  EXPECT_FALSE(TextShows(u"UEFI Defaults have been loaded"));
  machine_.Press(u'x');  // any other key keeps waiting
  machine_.RunFor(2s);
  EXPECT_FALSE(booted_);
  machine_.Press(keys::F(1));
  EXPECT_TRUE(Boots());
  EXPECT_FALSE(nvram().Find(u"Cmos8230", kVirtualBoardGuid));
  EXPECT_FALSE(nvram().Find(u"Cmos8238", kVirtualBoardGuid));

  booted_ = false;
  // The first boot deleted both tokens, so nothing is left that could bring the notice back.
  machine_.PowerOn();
  EXPECT_TRUE(Boots());
  EXPECT_FALSE(TextShows(u"Press F1 to Continue"));
}

TEST_F(BoardHooksTest, TheCountdownBootsWhenItRunsOutAndF2EntersSetupInstead) {
  const BootFailureRecord failed{.failed = 1, .forced = 0, .failure_count = 3};
  nvram().Set(u"BootFailureRecord", kVirtualBoardGuid, BytesOf(failed), kStoredBootVariable);
  machine_.PowerOn();
  ASSERT_TRUE(machine_.RunUntil([this] { return TextShows(u"after 10 seconds"); }, 20s));
  // The number has to fall from 10 to 5, which takes about five seconds; the limit of 8 leaves
  // some room.
  ASSERT_TRUE(machine_.RunUntil([this] { return TextShows(u"after 5 seconds"); }, 8s));
  EXPECT_TRUE(Boots());
  EXPECT_TRUE(TextShows(u"continue to boot now."));
  EXPECT_FALSE(nvram().Find(u"BootFailureRecord", kVirtualBoardGuid));  // the boot got through

  // The successful boot removed the record, so it is stored again to get a second countdown.
  nvram().Set(u"BootFailureRecord", kVirtualBoardGuid, BytesOf(failed), kStoredBootVariable);
  booted_ = false;
  machine_.PowerOn();
  ASSERT_TRUE(machine_.RunUntil([this] { return TextShows(u"after 10 seconds"); }, 20s));
  machine_.Press(keys::F(2));
  WaitForSetup();
  EXPECT_FALSE(booted_);
}

// Until the flow starts, the POST's hot-key poll runs from a timer. A key that comes with one of
// its ticks is still the one that the notice waits for.
TEST_F(BoardHooksTest, AKeyThatComesWithATickOfTheHotKeyPollIsTheNotices) {
  SetToken(0x8230, 0xA5);
  machine_.PowerOn();
  ASSERT_TRUE(machine_.RunUntil([this] { return TextShows(u"Press F1 to Continue"); }, 20s));
  constexpr auto kHotKeyPollPeriod = 500ms;
  host::Events& events = machine_.core().events();
  const auto tick = events.NextTick(kHotKeyPollPeriod);
  // After takes a delay and not a point in time, hence the subtraction: with the clock at 20.3 s
  // and the tick due at 20.5 s the key comes after 200 ms. Without a timer of that period the
  // delay is zero and the key comes at once.
  events.After(tick ? *tick - events.now() : host::Duration{},
               [this] { machine_.core().keyboard().Press(keys::F(1)); });
  EXPECT_TRUE(Boots());
}

// The counter variable must not even exist here, which shows that booting alone does not create
// it.
TEST_F(BoardHooksTest, APlainBootShowsNoNoticeAndCountsNoSave) {
  machine_.PowerOn();
  EXPECT_TRUE(Boots());
  EXPECT_FALSE(TextShows(u"Press F1 to Continue"));
  EXPECT_FALSE(nvram().Find(u"SetUpdateCountVar", kSetUpdateCountGuid));
}

// The counter is a stored variable, so it carries over the reset between the two saves and reaches
// 2.
TEST_F(BoardHooksTest, TwoSavesCountTwoAndAResetOptionAsksForAPlatformReset) {
  EnterSetup();
  SaveAndReset();
  EnterSetup();
  SaveAndReset();
  EXPECT_EQ(nvram().GetAs<uint32_t>(u"SetUpdateCountVar", kSetUpdateCountGuid), 2u);
  EXPECT_EQ(machine_.reset_request(), EfiResetCold);
}

// Each store against its default: PK equal, KEK its default and more, db without one, dbt none.
TEST_F(BoardHooksTest, LoadingTheDefaultsShowsWhatEachKeyStoreHolds) {
  const Bytes key(64, 0x5A), exchange(48, 0x3C);
  // The longer list begins with the 48 bytes of the default and adds 32 of its own. A comparison
  // of sizes or of the whole data would not find the default in it.
  Bytes longer = exchange;
  longer.resize(80, 0x11);
  const auto set = [&](std::u16string_view name, const EFI_GUID& guid, const Bytes& data) {
    nvram().Set(name, guid, data, host::VariableStore::kPersistent);
  };
  set(u"PK", EFI_GLOBAL_VARIABLE, key);
  set(u"PKDefault", EFI_GLOBAL_VARIABLE, key);
  set(u"KEK", EFI_GLOBAL_VARIABLE, longer);
  set(u"KEKDefault", EFI_GLOBAL_VARIABLE, exchange);
  set(u"db", kImageSecurityDatabaseGuid, exchange);
  set(u"dbx", kImageSecurityDatabaseGuid, exchange);
  set(u"dbxDefault", EFI_GLOBAL_VARIABLE, longer);  // longer than the store: only present
  EnterSetup();
  GoToTab(u"Security");
  Open(u"Secure Boot Keys");
  Confirm(keys::F(9));
  EXPECT_EQ(nvram().Get(u"SecureVarPresent", kSecureBootSetupGuid), (Bytes{1, 0, 1, 3, 2}));
  GoToItem(u"Platform Key (PK)");
  EXPECT_TRUE(Shows(u"Default and More"));
}

TEST(ResetRule, OnlyTheChosenChangesNeedAPlatformReset) {
  struct Case {
    size_t offset;
    uint8_t entry, exit;
    bool reset;
  };
  // The direction of a change can matter: at 299 going from 1 to 0 needs the reset and 0 to 1 does
  // not, and at 267 going from 12 to 3 needs it while 3 to 12 does not.
  const Case cases[] = {{255, 0, 1, true},  {256, 3, 2, true},   {259, 1, 0, true},
                        {300, 0, 9, true},  {299, 1, 0, true},   {299, 0, 1, false},
                        {267, 12, 3, true}, {267, 3, 12, false}, {258, 0, 1, false},
                        {421, 0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // Both blocks start zeroed, so the byte at the case's offset is the sole difference between
    // them.
    parlen::Setup entry{}, exit{};
    MutableBytesOf(entry)[c.offset] = c.entry;
    MutableBytesOf(exit)[c.offset] = c.exit;
    EXPECT_EQ(NeedsPlatformReset(entry, exit), c.reset);
  }
}

TEST(ClockSettings, FollowTheStoredValueModeAndCodes) {
  struct Case {
    uint16_t value;
    uint8_t mode, code_1, code_2;
    uint64_t frequency;
    uint32_t chosen_mode;
    std::optional<uint8_t> setting_1, setting_2;
  };
  // From 1058 upwards the frequency is the value times 100,000, so 1058 gives 105.8 MHz; 959 in
  // mode 1 and 0 in mode 4 both give 100 MHz. A code has no fixed setting: code_1 of 2 gives 11 in
  // the second row but 0 at 1400. A code_2 of 6 gives no setting at all.
  const Case cases[] = {{959, 1, 0, 0, 100'000'000, 1, 0, 0},
                        {0, 4, 2, 2, 100'000'000, 0, 11, 50},
                        {1058, 4, 1, 3, 105'800'000, 1, 11, 17},
                        {1400, 4, 2, 4, 140'000'000, 2, 0, 23},
                        {2300, 4, 5, 6, 230'000'000, 3, 50, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const ClockSettings settings = ClockSettingsOf(c.value, c.mode, c.code_1, c.code_2);
    EXPECT_EQ(settings.frequency, c.frequency);
    EXPECT_EQ(settings.mode, c.chosen_mode);
    EXPECT_EQ(settings.setting_1, c.setting_1);
    EXPECT_EQ(settings.setting_2, c.setting_2);
  }
}

TEST(ClockSettings, ASaveRewritesOnlyWhatDiffersUnlessTheGuardForcesIt) {
  host::Core core;
  virtual_board::InstallClockGenerator();
  virtual_board::InstallBootFailureGuard();
  parlen::Setup setup = virtual_board::DefaultSetup();
  setup.clock_value = 1400;
  setup.clock_mode = 4;
  setup.clock_setting_1 = 3;
  setup.clock_setting_2 = 5;
  // The update takes no arguments, so the values have to be in the stored setup before it is
  // called.
  WriteVariable(kSetupVariableName, kSetupVariableGuid, kStoredRuntimeVariable, BytesOf(setup));
  UpdateBootFailureGuardOnSave();
  EXPECT_EQ(virtual_board::ClockChannel(1).value, 1400u);
  // The stored mode 4 is not what reaches the channel: for 1400 it turns into 2, as in the table
  // above.
  EXPECT_EQ(virtual_board::ClockChannel(1).mode, 2u);
  EXPECT_EQ(virtual_board::ClockChannel(1).setting, 17);
  EXPECT_EQ(virtual_board::ClockChannel(2).setting, 50);
  EXPECT_EQ(virtual_board::ClockChannel(2).value, 1000u);  // only the setting of channel 2
  // Nothing has changed since the first save, so the write counts stay at 1.
  UpdateBootFailureGuardOnSave();
  EXPECT_EQ(virtual_board::ClockChannel(1).writes, 1u);
  EXPECT_EQ(virtual_board::ClockChannel(2).writes, 1u);
  // The flag is set in the installed record itself. Now both channels are written again although
  // their values already match.
  LocateProtocol<BootFailureRecord>()->forced = 1;
  UpdateBootFailureGuardOnSave();
  EXPECT_EQ(virtual_board::ClockChannel(1).writes, 2u);
  EXPECT_EQ(virtual_board::ClockChannel(2).writes, 2u);
}

}  // namespace
}  // namespace parlen::test
