#include "post/boot_flow.h"

#include <gtest/gtest.h>

#include "boot/flow_state.h"
#include "boot/legacy_order.h"
#include "browser/setup_tables.h"
#include "host/machine.h"
#include "platform/events.h"
#include "platform/module_state.h"
#include "platform/post_state.h"
#include "post/launch.h"
#include "tests/support/boot_variables.h"
#include "uefi/firmware_services.h"
#include "uefi/services.h"
#include "uefi/vendor/boot_flow.h"
#include "virtual_board/settings.h"

namespace parlen::test {
namespace {

using namespace std::chrono_literals;
namespace keys = host::keys;

// Loaders write their number into the log. Setup is replaced by an "S", and lasts until a key is
// pressed.
class BootFlowTest : public testing::Test {
 protected:
  BootFlowTest() {
    current_ = this;
    SetNumbers(variables(), u"Timeout", {0});
    machine_.AddDriver([this](host::Core&) {
      Keep(WatchProtocol(kPostTimeoutStartEventGuid, [] { FlowHost().enter_setup = FakeSetup; }));
      if (before_driver_) before_driver_();
    });
  }

  static EFI_STATUS FakeSetup() {
    current_->log_ += "S";
    size_t index;
    EFI_INPUT_KEY key;
    BootServices().WaitForEvent(1, &SystemTable().ConIn->WaitForKey, &index);
    return SystemTable().ConIn->ReadKeyStroke(SystemTable().ConIn, &key);
  }

  static EFI_STATUS EFIAPI FakeFirstOptionBoot(FirstOptionBootProtocol*) {
    current_->log_ += "F";
    return EFI_SUCCESS;
  }

  // The watch ends with the power.
  static void Keep(Result<ProtocolWatch> watch) {
    struct TestWatches : std::vector<ProtocolWatch> {};
    State<TestWatches>().push_back(std::move(*watch));
  }

  Bytes AddOption(uint16_t number, uint32_t attributes = LOAD_OPTION_ACTIVE,
                  std::function<EFI_STATUS()> then = {}) {
    const std::u16string file = u"\\" + std::u16string(1, u'0' + number);
    disk_.AddProgram(file, [=, this](EFI_HANDLE) {
      EXPECT_EQ(GetNumbers(variables(), u"BootCurrent"), Numbers{number});
      log_ += std::to_string(number);
      return then ? then() : EFI_SUCCESS;
    });
    const Bytes option = LoadOption(file, disk_.PathOf(file), attributes, Bytes{0xAB});
    SetBootOption(variables(), number, option);
    return option;
  }

  void StoreFlow(BootFlow flow) {
    before_driver_ = [flow] { WriteBootFlowVariable(flow); };
  }
  void RunUntilLog(std::string_view expected) {
    machine_.RunUntil([&] { return log_.size() >= expected.size(); });
    machine_.RunFor(1s);
    EXPECT_EQ(log_, expected);
  }
  size_t CountCode(uint32_t type, uint32_t value) {
    const auto& codes = machine_.core().status_codes();
    return std::count(codes.begin(), codes.end(), host::StatusCode{type, value});
  }
  size_t CountMilestone(const EFI_GUID& guid) {
    const auto& installed = machine_.core().handles().installed();
    return std::count(installed.begin(), installed.end(), guid);
  }
  size_t CountOnConsole(std::u16string_view text) {
    const std::u16string& all = machine_.text_screen().transcript();
    size_t count = 0;
    for (size_t at = all.find(text); at != all.npos; at = all.find(text, at + 1)) ++count;
    return count;
  }
  uint16_t RequestedForm() { return GetPageRecord(Flow().page_to_open)->form_id; }
  host::VariableStore& variables() { return machine_.variables(); }

  static inline BootFlowTest* current_;
  std::string log_;
  std::function<void()> before_driver_;
  host::Machine machine_;
  host::Disk& disk_ = machine_.AddDisk();
};

constexpr uint32_t kProgress = 1;
constexpr uint32_t kError = 0x80000002;

TEST_F(BootFlowTest, BootNextThenTheActiveOrderThenSetup) {
  AddOption(1, LOAD_OPTION_ACTIVE, [] { return EFI_LOAD_ERROR; });
  AddOption(2, 0);
  AddOption(3);
  SetBootOption(
      variables(), 4,
      LoadOption(u"Disk is gone", NodePath(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, Bytes(38))));
  SetNumbers(variables(), u"BootOrder", {1, 4, 3});
  SetNumbers(variables(), u"BootNext", {2});
  machine_.PowerOn();
  RunUntilLog("213S");
  EXPECT_FALSE(variables().Find(u"BootNext", EFI_GLOBAL_VARIABLE));
  EXPECT_FALSE(variables().Find(u"BootCurrent", EFI_GLOBAL_VARIABLE));
  EXPECT_EQ(machine_.core().images().started().back().load_options, Bytes{0xAB});
  EXPECT_EQ(CountCode(kProgress, 0x03051001), 4u);
  EXPECT_EQ(CountCode(kError, 0x03051002), 1u);
  EXPECT_EQ(CountCode(kError, 0x03051003), 1u);

  machine_.Press(u'x');
  RunUntilLog("213S13S");
  EXPECT_EQ(CountMilestone(kFirstBootAttemptReturnedEventGuid), 1u);
}

TEST_F(BootFlowTest, TheWaitLastsTheTimeoutWhichIsTenSecondsWhenUnreadable) {
  AddOption(1);
  for (const auto& [stored, seconds] : {std::pair{Bytes{3, 0}, 3s}, {Bytes{1}, 10s}}) {
    host::Duration start{}, end{};
    before_driver_ = [&] {
      Keep(WatchProtocol(kPostTimeoutStartEventGuid,
                         [&] { start = machine_.core().events().now(); }));
      Keep(WatchProtocol(kPostTimeoutEndEventGuid, [&] { end = machine_.core().events().now(); }));
    };
    variables().Set(u"Timeout", EFI_GLOBAL_VARIABLE, stored);
    log_.clear();
    machine_.PowerOn();
    RunUntilLog("1S");
    EXPECT_EQ(std::chrono::round<std::chrono::seconds>(end - start), seconds);
  }
  EXPECT_EQ(GetNumbers(variables(), u"Timeout"), Numbers{10});
}

TEST_F(BootFlowTest, HotKeysEndAnEndlessWait) {
  AddOption(1);
  variables().Set(u"Key0000", EFI_GLOBAL_VARIABLE, KeyOption(2, AddOption(2, 0), SCAN_F4));
  SetNumbers(variables(), u"Timeout", {0xFFFF});
  for (const auto& [key, log] : {std::pair{keys::kDelete, "S"},
                                 {keys::F(2), "S"},
                                 {keys::F(4), "21S"},
                                 {keys::F(2).With(EFI_LEFT_ALT_PRESSED), ""}}) {
    log_.clear();
    machine_.PowerOn();
    machine_.RunFor(20s);
    machine_.Press(key);
    machine_.RunFor(1s);
    EXPECT_EQ(log_, log);
    EXPECT_EQ(CountCode(kProgress, 0x8101), log_ == "S" ? 1u : 0u);
  }
}

TEST_F(BootFlowTest, TabLeavesTheLogoAndOnlyTheFirstKeyOfABurstCounts) {
  SetNumbers(variables(), u"Timeout", {0xFFFF});
  machine_.PowerOn();
  ASSERT_TRUE(Post().quiet_boot);
  machine_.Run([&] {
    machine_.core().keyboard().Press(keys::kTab);
    machine_.core().keyboard().Press(keys::kDelete);
  });
  machine_.RunFor(1s);
  EXPECT_EQ(GetPostState(), PostState::kTextScreen);
  machine_.Press(keys::F(11));
  EXPECT_EQ(CountOnConsole(u"Entering Boot Menu..."), 1u);
  EXPECT_EQ(CountCode(kProgress, 0x03050007), 1u);
}

TEST_F(BootFlowTest, AnEarlyHotKeyWhoseImageIsRefusedDoesNotStopTheBoot) {
  AddOption(1);
  variables().Set(u"Key0000", EFI_GLOBAL_VARIABLE,
                  KeyOption(2, AddOption(2, 0, [] { return EFI_UNSUPPORTED; }), SCAN_F4));
  before_driver_ = [&] { machine_.core().keyboard().Press(keys::F(4)); };
  machine_.PowerOn();
  RunUntilLog("21S");
}

TEST_F(BootFlowTest, TheOperatingSystemCanAskForSetup) {
  AddOption(1);
  variables().Set(u"OsIndications", EFI_GLOBAL_VARIABLE, BytesOf(uint64_t{5}));
  machine_.PowerOn();
  RunUntilLog("S");
  EXPECT_EQ(RequestedForm(), 0x2833);
  EXPECT_EQ(variables().GetAs<uint64_t>(u"OsIndications", EFI_GLOBAL_VARIABLE), 4u);
  EXPECT_EQ(variables().GetAs<uint64_t>(u"OsIndicationsSupported", EFI_GLOBAL_VARIABLE), 1u);
}

TEST_F(BootFlowTest, TheSecurityChipsFlowWinsAndSetupOnlyNeverBoots) {
  AddOption(1);
  StoreFlow(BootFlow::kNoWait);
  variables().Set(u"TPMBootFlow", kTpmBootFlowVariableGuid, BytesOf(BootFlow::kSetupOnly));
  machine_.PowerOn();
  machine_.Press(keys::kDelete);
  machine_.Press(u'x', 2);
  RunUntilLog("SSS");
}

TEST_F(BootFlowTest, TheNoWaitFlowSaysThatNothingBootsAndWaitsForKeys) {
  SetNumbers(variables(), u"Timeout", {0xFFFF});
  StoreFlow(BootFlow::kNoWait);
  machine_.PowerOn();
  machine_.Press(u'x');
  EXPECT_EQ(CountOnConsole(u"No option to boot to."), 2u);
  machine_.Press(keys::kDelete);
  RunUntilLog("S");
}

TEST_F(BootFlowTest, TheFirstOptionOnlyFlowHandsOverOnceAndKeepsBootNextForTheFullBoot) {
  AddOption(1);
  AddOption(2);
  SetNumbers(variables(), u"BootOrder", {1, 2});
  FirstOptionBootProtocol service{FakeFirstOptionBoot};
  before_driver_ = [&] {
    WriteBootFlowVariable(BootFlow::kFirstOptionOnly);
    machine_.core().handles().Install(&service);
  };
  machine_.PowerOn();
  RunUntilLog("F12S");

  log_.clear();
  SetNumbers(variables(), u"BootNext", {2});
  machine_.PowerOn();
  RunUntilLog("212S");
}

TEST_F(BootFlowTest, ANestedCallOnlyRunsSetup) {
  AddOption(1, LOAD_OPTION_ACTIVE, PostBootFlow);
  AddOption(2);
  machine_.PowerOn();
  RunUntilLog("1S");
  machine_.Press(u'x');
  RunUntilLog("1S2S");
}

TEST_F(BootFlowTest, ALaunchAnnouncesItselfRunsAtApplicationPriorityAndPutsThingsBack) {
  machine_.PowerOn();
  RunUntilLog("S");
  disk_.AddProgram(EFI_REMOVABLE_MEDIA_FILE_NAME, [&](EFI_HANDLE) {
    EXPECT_EQ(CurrentPriority(), TPL_APPLICATION);
    EXPECT_EQ(GetPostState(), PostState::kBooting);
    log_ += "D";
    return EFI_SUCCESS;
  });
  machine_.Run([&] {
    const auto ready = Event::Create(
        EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [&] { log_ += "R"; }, &EFI_EVENT_GROUP_READY_TO_BOOT);
    const RaisedPriority raised(TPL_CALLBACK);
    EXPECT_EQ(LaunchBootOption(*DevicePath::From(disk_.device_path()), {}, true), EFI_SUCCESS);
    EXPECT_EQ(CurrentPriority(), TPL_CALLBACK);
    EXPECT_EQ(GetPostState(), PostState::kEnteringSetup);
    EXPECT_EQ(BootByIndex(7, true), EFI_NOT_FOUND);
  });
  EXPECT_EQ(log_, "SRD");
}

TEST_F(BootFlowTest, ALoaderKeepsTheScreenButAShellGetsItClearedOnce) {
  AddOption(1, LOAD_OPTION_ACTIVE, [&] {
    const auto shows_after_install = [&](const EFI_GUID& protocol) {
      SystemTable().ConOut->OutputString(SystemTable().ConOut, u"Text");
      SignalProtocolEvent(protocol);
      return machine_.text_screen().Shows(u"Text");
    };
    EXPECT_TRUE(shows_after_install(kSetupEnterEventGuid));
    EXPECT_FALSE(shows_after_install(EFI_SHELL_PROTOCOL_GUID));
    EXPECT_TRUE(shows_after_install(EFI_SHELL_INTERFACE_GUID));
    return EFI_SUCCESS;
  });
  machine_.PowerOn();
  RunUntilLog("1S");
}

TEST_F(BootFlowTest, AnotherDriversPictureShowsWhileItsCodeRuns) {
  // A BMP file of one pixel.
  static constexpr uint8_t kPicture[] = {
      'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40,   0,    0,    0, 1, 0,
      0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,    0,    0,    0, 0, 0,
      0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0x56, 0x34, 0x12, 0};
  struct Service : BootFlowImageProtocol {
    EFI_STATUS OnGetImage(size_t* x, size_t* y, const uint8_t** image) {
      *x = 30, *y = 20, *image = kPicture;
      return EFI_SUCCESS;
    }
    EFI_STATUS OnRun() {
      seen = host::Core::Instance().display().Pixel(30, 20);
      return EFI_UNSUPPORTED;
    }
    uint32_t seen = 0;
  } service;
  host::BindMethod<&Service::OnGetImage>(service.GetImage);
  host::BindMethod<&Service::OnRun>(service.Run);
  before_driver_ = [&] {
    WriteBootFlowVariable(BootFlow::kImage);
    machine_.core().handles().Install(&service);
  };
  AddOption(1);
  machine_.PowerOn();
  RunUntilLog("1S");
  EXPECT_EQ(service.seen, 0x123456u);
}

TEST_F(BootFlowTest, TheBoardsLegacyBiosGetsTheUsersDeviceOrderAndTheBootGoesOn) {
  parlen::Setup setup = virtual_board::DefaultSetup();
  setup.legacy_bios = true;
  variables().Set(kSetupVariableName, kSetupVariableGuid, BytesOf(setup));
  machine_.AddDisk(host::DiskKind::kSata, 1);
  machine_.AddDisk(host::DiskKind::kSata, 2);
  SetNumbers(variables(), u"LegacyDevOrder", {2, 0, 6, 2, 1}, kLegacyDevOrderVariableGuid);
  AddOption(1);
  machine_.PowerOn();
  RunUntilLog("1S");
  EXPECT_EQ(CountOnConsole(u"  priority 0001: P0: Disk\r\n  priority 0000: P1: Disk\r\n  priority "
                           u"0002: P2: Disk\r\n"),
            1u);
}

}  // namespace
}  // namespace parlen::test
