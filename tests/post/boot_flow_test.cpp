/*
 * Boots a simulated machine again and again and checks which options, fallbacks and setup visits
 * follow, and in what order. Each test stores variables and programs, may set a hook that a driver
 * runs at power-on, then powers on and drives keys and time. Whatever runs adds a character to one
 * log, so a whole boot reads as a short string such as "213S". The log grows across power-ons
 * unless a test clears it. Status codes, installed protocols, the console and the variables show
 * what the log cannot.
 */
#include "post/boot_flow.h"

#include <gtest/gtest.h>

#include "boot/boot_options.h"
#include "boot/flow_state.h"
#include "boot/legacy_order.h"
#include "browser/browser_view.h"
#include "browser/setup_tables.h"
#include "host/images.h"
#include "host/machine.h"
#include "platform/events.h"
#include "platform/module_state.h"
#include "platform/post_state.h"
#include "platform/variables.h"
#include "post/launch.h"
#include "post/post_services.h"
#include "tests/support/boot_variables.h"
#include "tests/support/fake_usb_stick.h"
#include "uefi/driver_model.h"
#include "uefi/firmware_services.h"
#include "uefi/services.h"
#include "uefi/storage.h"
#include "uefi/vendor/boot_flow.h"
#include "virtual_board/settings.h"

namespace parlen::test {
namespace {

using namespace std::chrono_literals;
namespace keys = host::keys;

// Loaders write their number into the log. Setup writes an "S" each time it is entered.
class BootFlowTest : public testing::Test {
 protected:
  BootFlowTest() {
    // Protocol functions are plain pointers without a context, so the static fake below finds its
    // test through this.
    current_ = this;
    // No wait by default, so a boot goes straight to its options. Tests about keys or the wait
    // store a timeout of their own.
    SetNumbers(variables(), u"Timeout", {0});
    // The driver runs at each power-on and looks up before_driver_ only then, so a test can set or
    // change the hook after construction. The setup watch comes first and is already in place when
    // the hook runs.
    machine_.AddDriver([this](host::Core&) {
      Keep(WatchProtocol(kSetupEnterEventGuid, [this] { log_ += "S"; }));
      if (before_driver_) before_driver_();
    });
  }

  static EFI_STATUS EFIAPI FakeFirstOptionBoot(FirstOptionBootProtocol*) {
    current_->log_ += "F";
    return EFI_SUCCESS;
  }

  // The watch ends with the power.
  static void Keep(Result<ProtocolWatch> watch) {
    struct TestWatches : std::vector<ProtocolWatch> {};
    // The result is dereferenced unchecked, so the watch must have been created. The local type
    // gives these watches a state slot of their own.
    State<TestWatches>().push_back(std::move(*watch));
  }

  // Stores a program on the disk and the boot option that points to it, and returns the option's
  // bytes, which KeyOption needs. The number must be a single digit, because it becomes the one
  // character of the file name. The program logs its number before it calls then, so a failing
  // loader still appears in the log.
  Bytes AddOption(uint16_t number, uint32_t attributes = LOAD_OPTION_ACTIVE,
                  std::function<EFI_STATUS()> then = {}) {
    const std::u16string file = u"\\" + std::u16string(1, u'0' + number);
    disk_.AddProgram(file, [=, this](EFI_HANDLE) {
      // While an option runs, BootCurrent must hold its number.
      EXPECT_EQ(GetNumbers(variables(), u"BootCurrent"), Numbers{number});
      log_ += std::to_string(number);
      return then ? then() : EFI_SUCCESS;
    });
    // The single byte 0xAB is the option's own data, which the loader should receive as its load
    // options.
    const Bytes option = LoadOption(file, disk_.PathOf(file), attributes, Bytes{0xAB});
    SetBootOption(variables(), number, option);
    return option;
  }

  // As a driver that sits on the device's own handle.
  static void Manage(EFI_HANDLE device, const EFI_GUID& protocol) {
    void* interface = nullptr;
    // The device is both agent and controller. What matters is the BY_DRIVER open that stays on
    // record; the interface itself is not used.
    BootServices().OpenProtocol(device, &protocol, &interface, device, device,
                                EFI_OPEN_PROTOCOL_BY_DRIVER);
  }

  // As at a form driver's request. The user's own ways out end in a reset.
  void LeaveSetup() {
    // Quit has to run inside the machine, and the second that follows lets the flow reach its next
    // stop.
    machine_.Run([] { View().Quit(); });
    machine_.RunFor(1s);
  }
  // Only sets the hook, so the variable is written at the next power-on. It replaces any earlier
  // hook, so a test that needs more than this writes the flow in a hook of its own.
  void StoreFlow(BootFlow flow) {
    before_driver_ = [flow] { WriteBootFlowVariable(flow); };
  }
  // Waits until the log is long enough, then one second more, so that a step too many also breaks
  // the comparison. The expected text covers everything since the log was last cleared.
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
    // The search goes on one character after each hit, so overlapping matches count too.
    for (size_t at = all.find(text); at != all.npos; at = all.find(text, at + 1)) ++count;
    return count;
  }
  uint16_t RequestedForm() { return GetPageRecord(Flow().page_to_open)->form_id; }
  host::VariableStore& variables() { return machine_.variables(); }

  static inline BootFlowTest* current_;
  std::string log_;
  std::function<void()> before_driver_;
  // Declared after the log and the hook and so destroyed before them, since the machine's
  // callbacks use both. The disk below needs the machine to exist already.
  host::Machine machine_;
  host::Disk& disk_ = machine_.AddDisk();
};

constexpr uint32_t kProgress = 1;
constexpr uint32_t kError = 0x80000002;

TEST_F(BootFlowTest, BootNextThenTheActiveOrderThenSetup) {
  AddOption(1, LOAD_OPTION_ACTIVE, [] { return EFI_LOAD_ERROR; });
  // Inactive, so the boot order would pass over it; BootNext starts it all the same.
  AddOption(2, 0);
  AddOption(3);
  SetBootOption(
      variables(), 4,
      LoadOption(u"Disk is gone", NodePath(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, Bytes(38))));
  SetNumbers(variables(), u"BootOrder", {1, 4, 3});
  SetNumbers(variables(), u"BootNext", {2});
  machine_.PowerOn();
  // BootNext runs 2, then the order runs 1, which fails, skips 4, whose disk is missing, and runs
  // 3. Setup follows when nothing is left.
  RunUntilLog("213S");
  EXPECT_FALSE(variables().Find(u"BootNext", EFI_GLOBAL_VARIABLE));
  EXPECT_FALSE(variables().Find(u"BootCurrent", EFI_GLOBAL_VARIABLE));
  EXPECT_EQ(machine_.core().images().started().back().load_options, Bytes{0xAB});
  // One code for each attempt: 2, 1, 4 and 3. The two errors below are for option 4, which does
  // not load, and option 1, which starts but returns an error.
  EXPECT_EQ(CountCode(kProgress, 0x03051001), 4u);
  EXPECT_EQ(CountCode(kError, 0x03051002), 1u);
  EXPECT_EQ(CountCode(kError, 0x03051003), 1u);

  LeaveSetup();
  // Leaving setup walks the order again, now without 2, because BootNext counts only once.
  RunUntilLog("213S13S");
  EXPECT_EQ(CountMilestone(kFirstBootAttemptReturnedEventGuid), 1u);
}

TEST_F(BootFlowTest, TheWaitLastsTheTimeoutWhichIsTenSecondsWhenUnreadable) {
  // Refuses to time the wait, which then must not last for ever.
  static decltype(EFI_BOOT_SERVICES::SetTimer) set;
  struct RefusedTimer {
    static EFI_STATUS EFIAPI Set(EFI_EVENT event, EFI_TIMER_DELAY type, uint64_t time) {
      // Only a relative timer of exactly three seconds is refused, which is the wait itself; other
      // timers go through to the original.
      return type == TimerRelative && time == Seconds(3) ? EFI_OUT_OF_RESOURCES
                                                         : set(event, type, time);
    }
  };
  AddOption(1);
  const struct {
    Bytes stored;
    std::chrono::seconds wait;
    bool timer_refused;
  } kCases[] = {{{3, 0}, 0s, true}, {{3, 0}, 3s, false}, {{1}, 10s, false}};
  for (const auto& [stored, seconds, timer_refused] : kCases) {
    host::Duration start{}, end{};
    before_driver_ = [&] {
      if (timer_refused) set = std::exchange(BootServices().SetTimer, RefusedTimer::Set);
      Keep(WatchProtocol(kPostTimeoutStartEventGuid,
                         [&] { start = machine_.core().events().now(); }));
      Keep(WatchProtocol(kPostTimeoutEndEventGuid, [&] { end = machine_.core().events().now(); }));
    };
    variables().Set(u"Timeout", EFI_GLOBAL_VARIABLE, stored);
    log_.clear();
    machine_.PowerOn();
    RunUntilLog("1S");
    // Rounded, because the two events may lie slightly more or less than whole seconds apart.
    EXPECT_EQ(std::chrono::round<std::chrono::seconds>(end - start), seconds);
  }
  // The unreadable value from the last case has been replaced by the default.
  EXPECT_EQ(GetNumbers(variables(), u"Timeout"), Numbers{10});
}

TEST_F(BootFlowTest, HotKeysEndAnEndlessWait) {
  AddOption(1);
  // Option 2 is inactive, so it can only come from the key.
  variables().Set(u"Key0000", EFI_GLOBAL_VARIABLE, KeyOption(2, AddOption(2, 0), SCAN_F4));
  SetNumbers(variables(), u"Timeout", {0xFFFF});
  // F4 runs its option 2 first, then the order with 1, then setup. F2 with Alt held is a different
  // key and leaves the wait running.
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
    // The counts start afresh with each power-on, so one visit to setup by key gives exactly 1.
    EXPECT_EQ(CountCode(kProgress, 0x8101), log_ == "S" ? 1u : 0u);
  }
}

TEST_F(BootFlowTest, TabLeavesTheLogoAndOnlyTheFirstKeyOfABurstCounts) {
  SetNumbers(variables(), u"Timeout", {0xFFFF});
  machine_.PowerOn();
  ASSERT_TRUE(Post().quiet_boot);
  // Both keys are pressed within one call, so they are queued together before the firmware can
  // poll. Tab switches to the text screen and Delete is dropped, which the F11 below proves: it
  // still opens the boot menu.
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
  // Pressed while drivers start, before any wait for keys, so the key must be kept until the
  // options can run.
  before_driver_ = [&] { machine_.core().keyboard().Press(keys::F(4)); };
  machine_.PowerOn();
  RunUntilLog("21S");
}

TEST_F(BootFlowTest, TheOperatingSystemCanAskForSetup) {
  AddOption(1);
  // 5 sets bits 0 and 2. Bit 0 asks for the firmware's setup and is cleared once served, which
  // leaves 4; the other bit is not the firmware's to touch.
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
  // As the security chip's driver may store it, with runtime access too.
  variables().Set(u"TPMBootFlow", kTpmBootFlowVariableGuid, BytesOf(BootFlow::kSetupOnly));
  machine_.PowerOn();
  machine_.Press(keys::kDelete);
  // Leaving setup leads back into it each time, and option 1 never gets into the log.
  LeaveSetup();
  LeaveSetup();
  RunUntilLog("SSS");
}

TEST_F(BootFlowTest, NamesakesThatAnOperatingSystemStoredNeitherSteerNorBlockTheBoot) {
  AddOption(1);
  variables().Set(u"Key0000", EFI_GLOBAL_VARIABLE, KeyOption(2, AddOption(2, 0), SCAN_F4));
  before_driver_ = [&] { machine_.core().keyboard().Press(keys::F(4)); };
  // The first round lets the firmware delete the stored BootFlow, the second refuses. Both must
  // boot alike, so a stored flow is ignored even where it cannot be removed.
  for (const bool deletable : {true, false}) {
    SetNumbers(variables(), u"BootCurrent", {9});
    SetNumbers(variables(), u"BootNowCount", {9}, kBootNowCountVariableGuid);
    variables().Set(u"BootFlow", kBootFlowVariableGuid, BytesOf(BootFlow::kFirstOptionOnly));
    if (!deletable) variables().RefuseWritesTo(u"BootFlow", EFI_SECURITY_VIOLATION);
    log_.clear();
    machine_.PowerOn();
    RunUntilLog("21S");
    // After a deletion the variable found is the firmware's volatile one; after a refusal the
    // stored one is still there.
    EXPECT_EQ(variables().Find(u"BootFlow", kBootFlowVariableGuid)->non_volatile(), !deletable);
    // The count does not go on from the stored 9. It ends at 2, after options 2 and 1 have run.
    EXPECT_EQ(GetNumbers(variables(), u"BootNowCount", kBootNowCountVariableGuid), Numbers{2});
  }
}

TEST_F(BootFlowTest, AFlowWhosePageIsMissingTriesTheDefaultPathsOnceThenRunsSetup) {
  AddOption(1, LOAD_OPTION_ACTIVE, [] { return EFI_LOAD_ERROR; });
  for (const BootFlow flow : {BootFlow::kSecuritySetup, BootFlow::kPlatformSetup}) {
    before_driver_ = [&] {
      WriteBootFlowVariable(flow);
      Keep(WatchProtocol(kBootFlowShellFallbackEventGuid, [&] { log_ += "-"; }));
    };
    log_.clear();
    machine_.PowerOn();
    // Option 1 fails, the fallback is announced once, and setup comes last. Both flows must end in
    // the same way.
    RunUntilLog("1-S");
  }
}

TEST_F(BootFlowTest, AnImageThatStaysResidentCanStillReadItsLoadOptions) {
  ByteView options;
  const host::Program resident = [&](EFI_HANDLE image) {
    const auto* loaded = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(image);
    // Keeps only a view of the image's memory, not a copy, so the check at the end reads the
    // original buffer after the program has returned.
    options = {static_cast<const uint8_t*>(loaded->LoadOptions), loaded->LoadOptionsSize};
    log_ += "1";
    return EFI_SUCCESS;
  };
  // A driver stays loaded after its entry point succeeds, where an application would be unloaded.
  disk_.AddFile(u"\\resident", host::ProgramFile(resident, /*is_driver=*/true));
  SetBootOption(
      variables(), 1,
      LoadOption(u"Resident", disk_.PathOf(u"\\resident"), LOAD_OPTION_ACTIVE, Bytes{0xAB, 0xCD}));
  SetNumbers(variables(), u"BootOrder", {1});
  machine_.PowerOn();
  RunUntilLog("1S");
  EXPECT_EQ(Bytes(options.begin(), options.end()), (Bytes{0xAB, 0xCD}));
}

TEST_F(BootFlowTest, TheNoWaitFlowSaysThatNothingBootsAndWaitsForKeys) {
  SetNumbers(variables(), u"Timeout", {0xFFFF});
  StoreFlow(BootFlow::kNoWait);
  machine_.PowerOn();
  machine_.Press(u'x');
  // The message shows once on arrival and again for the key x, which has no meaning of its own.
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
  // The service is offered the first option, and when it returns the normal order runs in full.
  RunUntilLog("F12S");

  log_.clear();
  SetNumbers(variables(), u"BootNext", {2});
  machine_.PowerOn();
  // With BootNext set the service is not called: 2 runs as BootNext, then 1 and 2 from the order.
  RunUntilLog("212S");
}

TEST_F(BootFlowTest, WithoutOptionsTheFirstOptionOnlyFlowOffersEveryVolumeThenRunsSetup) {
  FirstOptionBootProtocol service{FakeFirstOptionBoot};
  before_driver_ = [&] {
    WriteBootFlowVariable(BootFlow::kFirstOptionOnly);
    machine_.core().handles().Install(&service);
    Keep(WatchProtocol(kBootFlowShellFallbackEventGuid, [&] { log_ += "-"; }));
  };
  machine_.PowerOn();
  // The only disk is offered once before the fallback is announced and once after it, then setup
  // runs.
  RunUntilLog("F-FS");
}

TEST_F(BootFlowTest, AnImageThatMayNotRunIsUnloadedAndTheNextOptionBoots) {
  static decltype(EFI_BOOT_SERVICES::LoadImage) load;
  size_t images_before = 0;
  AddOption(1);
  AddOption(2, LOAD_OPTION_ACTIVE, [&] {
    // Only this option's own image may have been added. If the refused one were still loaded, the
    // count would be higher by two.
    EXPECT_EQ(machine_.core().images().loaded_count(), images_before + 1);
    return EFI_SUCCESS;
  });
  struct FirstRefused {
    static EFI_STATUS EFIAPI Load(bool policy, EFI_HANDLE parent,
                                  const EFI_DEVICE_PATH_PROTOCOL* path, const void* source,
                                  size_t size, EFI_HANDLE* image) {
      // Puts the original back first, so only one load is refused.
      BootServices().LoadImage = load;
      // The image is really loaded and its handle handed out although the call reports a
      // violation, so the caller has to unload it.
      EXPECT_EQ(load(policy, parent, path, source, size, image), EFI_SUCCESS);
      return EFI_SECURITY_VIOLATION;
    }
  };
  before_driver_ = [&] {
    // Swapped in only when the wait ends, so that an image loaded earlier in the POST does not use
    // up the one refusal.
    Keep(WatchProtocol(kPostTimeoutEndEventGuid, [&] {
      images_before = machine_.core().images().loaded_count();
      load = std::exchange(BootServices().LoadImage, FirstRefused::Load);
    }));
  };
  machine_.PowerOn();
  RunUntilLog("2S");
  EXPECT_EQ(CountCode(kError, 0x03051002), 1u);
}

TEST_F(BootFlowTest, ADiskThatNeedsRepairGetsItAndThenBoots) {
  struct AilingDisk : EFI_DRIVER_HEALTH_PROTOCOL {
    // Whether mend still holds a function is the disk's state: full means repair is required,
    // empty means healthy.
    EFI_STATUS OnStatus(EFI_HANDLE, EFI_HANDLE, EFI_DRIVER_HEALTH_STATUS* status,
                        EFI_DRIVER_HEALTH_HII_MESSAGE**, EFI_HII_HANDLE*) {
      *status = mend ? EfiDriverHealthStatusRepairRequired : EfiDriverHealthStatusHealthy;
      return EFI_SUCCESS;
    }
    EFI_STATUS OnRepair(EFI_HANDLE, EFI_HANDLE, EFI_DRIVER_HEALTH_REPAIR_NOTIFY) {
      // Empties mend before calling it, so the repair runs once and the next status query reports
      // a healthy disk.
      std::exchange(mend, {})();
      return EFI_SUCCESS;
    }
    std::function<void()> mend;
  } health;
  host::BindMethod<&AilingDisk::OnStatus>(health.GetHealthStatus);
  host::BindMethod<&AilingDisk::OnRepair>(health.Repair);
  // The repair is what creates the program, so option 1 can boot only if the repair comes before
  // the load.
  health.mend = [&] { AddOption(1); };
  SetBootOption(variables(), 1, LoadOption(u"Ailing", disk_.PathOf(u"\\1")));
  before_driver_ = [&] {
    machine_.core().handles().Install(&health, disk_.handle());
    // Makes the disk's handle one that a driver manages, with the health protocol on the same
    // handle.
    Manage(disk_.handle(), EFI_BLOCK_IO_PROTOCOL::kGuid);
  };
  machine_.PowerOn();
  RunUntilLog("1S");
}

TEST_F(BootFlowTest, AUsbStickIsFoundByItsSerialNumber) {
  FakeUsbStick stick;
  stick.serial = u"SN42";
  EFI_DISK_IO_PROTOCOL disk_io{};
  size_t images_before = 0;
  before_driver_ = [&] {
    Keep(WatchProtocol(kPostTimeoutEndEventGuid,
                       [&] { images_before = machine_.core().images().loaded_count(); }));
    machine_.core().handles().Install<EFI_USB_IO_PROTOCOL>(&stick, disk_.handle());
    machine_.core().handles().Install(&disk_io, disk_.handle());
    Manage(disk_.handle(), EFI_DISK_IO_PROTOCOL::kGuid);
  };
  const auto add_option = [&](uint16_t number, uint16_t product, std::u16string_view serial) {
    // The node's fields are an interface number, the vendor and the product, followed by the
    // serial number without a terminator.
    Bytes fields;
    Append(fields, ElementBytes(Numbers{0, 0x1234, product}));
    Append(fields, ElementBytes(serial));
    SetBootOption(variables(), number,
                  LoadOption(u"Stick", NodePath(MESSAGING_DEVICE_PATH, MSG_USB_WWID_DP, fields)));
  };
  // The first three options each miss in one point: a serial number that is only a prefix, an
  // empty one, and another product. Only option 4 fits the stick.
  add_option(1, 0x5678, u"SN4");
  add_option(2, 0x5678, u"");
  add_option(3, 0x5679, u"SN42");
  add_option(4, 0x5678, u"SN42");
  disk_.AddProgram(EFI_REMOVABLE_MEDIA_FILE_NAME, [&](EFI_HANDLE) {
    // All options that reach this disk start the same program, so BootCurrent is what tells them
    // apart.
    log_ += std::to_string(GetNumbers(variables(), u"BootCurrent").front());
    EXPECT_EQ(machine_.core().images().loaded_count(), images_before + 1) << "a probe stays";
    return EFI_SUCCESS;
  });
  machine_.PowerOn();
  RunUntilLog("04S");  // Option 0 is the one that the board makes for the disk.
}

TEST_F(BootFlowTest, TheTextConsoleGetsItsVideoModeBackFromASmallerLogoScreen) {
  machine_.options().modes = {{1920, 1080}, {1024, 768}};
  machine_.options().missing_protocols = {EFI_EDID_ACTIVE_PROTOCOL::kGuid};
  SetNumbers(variables(), u"Timeout", {3});
  AddOption(1, LOAD_OPTION_ACTIVE, [&] {
    EXPECT_EQ(machine_.display().resolution().width, 1920u);
    return EFI_SUCCESS;
  });
  machine_.PowerOn();
  // The logo runs in the smaller mode. Tab goes back to the text console, which must bring back
  // the 1920 mode.
  EXPECT_EQ(machine_.display().resolution().width, 1024u);
  machine_.Press(keys::kTab);
  EXPECT_EQ(machine_.display().resolution().width, 1920u);
  RunUntilLog("1S");

  machine_.PowerOn();  // This time straight from the logo to the loader.
  // The log was not cleared, so it holds both boots.
  RunUntilLog("1S1S");
}

TEST_F(BootFlowTest, AMessageDuringABootStaysInsideASmallConsole) {
  AddOption(1, LOAD_OPTION_ACTIVE, [&] {
    // Thirty lines are more than the console holds. The last two end in A plus 28 and A plus 29,
    // which are ] and ^, and must stand in the bottom rows 23 and 24.
    for (int line = 0; line < 30; ++line) PostMessage(u"Line " + std::u16string(1, u'A' + line));
    EXPECT_EQ(machine_.text_screen().Line(23), u"Line ]");
    EXPECT_EQ(machine_.text_screen().Line(24), u"Line ^");
    return EFI_SUCCESS;
  });
  SetNumbers(variables(), u"Timeout", {3});
  machine_.PowerOn();
  machine_.Press(keys::kTab);
  RunUntilLog("1S");
}

TEST_F(BootFlowTest, ANestedCallOnlyRunsSetup) {
  // The loader calls the whole boot flow again from inside its own run.
  AddOption(1, LOAD_OPTION_ACTIVE, PostBootFlow);
  AddOption(2);
  machine_.PowerOn();
  RunUntilLog("1S");
  LeaveSetup();
  // The nested call shows setup and starts no option. When setup is left it returns to option 1,
  // and the outer flow goes on with 2.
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
    // The launch is called at raised priority, must lower it to run the image, and must restore it
    // before it returns. The checks inside the program and after the call cover both.
    const RaisedPriority raised(TPL_CALLBACK);
    EXPECT_EQ(LaunchBootOption(*DevicePath::From(disk_.device_path()), {}, true), EFI_SUCCESS);
    EXPECT_EQ(CurrentPriority(), TPL_CALLBACK);
    EXPECT_EQ(GetPostState(), PostState::kInSetup);
    // No option has the number 7, so the call fails without adding to the log.
    EXPECT_EQ(BootByIndex(7, true), EFI_NOT_FOUND);
  });
  // Ready to boot is signalled after setup and before the loader starts.
  EXPECT_EQ(log_, "SRD");
}

TEST_F(BootFlowTest, ALoaderKeepsTheScreenButAShellGetsItClearedOnce) {
  AddOption(1, LOAD_OPTION_ACTIVE, [&] {
    // Writes a text, signals the protocol's event and tells whether the text is still on the
    // screen.
    const auto shows_after_install = [&](const EFI_GUID& protocol) {
      SystemTable().ConOut->OutputString(SystemTable().ConOut, u"Text");
      SignalProtocolEvent(protocol);
      return machine_.text_screen().Shows(u"Text");
    };
    EXPECT_TRUE(shows_after_install(kPostTimeoutEndEventGuid));
    // The first shell protocol clears the screen, and the other one that follows must not do so
    // again.
    EXPECT_FALSE(shows_after_install(EFI_SHELL_PROTOCOL_GUID));
    EXPECT_TRUE(shows_after_install(EFI_SHELL_INTERFACE_GUID));
    return EFI_SUCCESS;
  });
  machine_.PowerOn();
  RunUntilLog("1S");
}

TEST_F(BootFlowTest, AnotherDriversPictureShowsWhileItsCodeRunsWhichDecidesOnTheBoot) {
  // A BMP file of one pixel.
  const Bytes picture = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40,   0,    0,    0, 1, 0,
                         0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,    0,    0,    0, 0, 0,
                         0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0x56, 0x34, 0x12, 0};
  struct Service : BootFlowImageProtocol {
    EFI_STATUS OnGetImage(size_t* x, size_t* y, const uint8_t** image, size_t* size) {
      *x = 30, *y = 20, *image = picture.data(), *size = picture.size();
      return EFI_SUCCESS;
    }
    EFI_STATUS OnRun() {
      // Reads the pixel at the position that OnGetImage gave, while the code runs, so the picture
      // must be drawn before Run is called.
      seen = host::Core::Instance().display().Pixel(30, 20);
      return answer;
    }
    Bytes picture;
    EFI_STATUS answer = EFI_SUCCESS;
    uint32_t seen = 0;
  } service;
  host::BindMethod<&Service::OnGetImage>(service.GetImage);
  host::BindMethod<&Service::OnRun>(service.Run);
  before_driver_ = [&] {
    WriteBootFlowVariable(BootFlow::kImage);
    machine_.core().handles().Install(&service);
  };
  AddOption(1);

  // Its answer counts as the row's: EFI_UNSUPPORTED allows no boot, but only setup.
  struct Case {
    Bytes picture;
    EFI_STATUS answer;
    uint32_t seen;
    std::string_view log;
  };
  Bytes claims_more = picture;
  claims_more[2] = 0xF0;   // a file of 240 bytes,
  claims_more[10] = 0x80;  // whose pixels lie past the 58 that the driver gave
  // BMP stores blue, green, red, so the bytes 56 34 12 show as 0x123456. In the last case nothing
  // is drawn and the pixel stays 0, but the code still runs and the boot goes on.
  for (const Case& test :
       {Case{picture, EFI_SUCCESS, 0x123456, "1S"}, Case{picture, EFI_UNSUPPORTED, 0x123456, "SS"},
        Case{claims_more, EFI_SUCCESS, 0, "1S"}}) {
    service.picture = test.picture;
    service.answer = test.answer;
    service.seen = 0;
    log_.clear();
    machine_.PowerOn();
    if (test.answer == EFI_UNSUPPORTED) {
      // After EFI_UNSUPPORTED nothing may happen without a key. Delete then opens setup, and
      // leaving it opens setup again, which gives the two S.
      machine_.RunFor(20s);
      EXPECT_EQ(log_, "") << "the POST waits for a key";
      machine_.Press(keys::kDelete);
      RunUntilLog("S");
      LeaveSetup();
    }
    RunUntilLog(test.log);
    EXPECT_EQ(service.seen, test.seen);
  }
}

TEST_F(BootFlowTest, TheBoardsLegacyBiosGetsTheUsersDeviceOrderAndTheBootGoesOn) {
  parlen::Setup setup = virtual_board::DefaultSetup();
  // The default settings are stored whole with only this switch changed, so the rest of the boot
  // behaves as in the other tests.
  setup.legacy_bios = true;
  variables().Set(kSetupVariableName, kSetupVariableGuid, BytesOf(setup));
  machine_.AddDisk(host::DiskKind::kSata, 1);
  machine_.AddDisk(host::DiskKind::kSata, 2);
  // The list puts 2 before 1, so P1 gets priority 0 and P0 gets 1. P2 is not listed and follows
  // with 2.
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
