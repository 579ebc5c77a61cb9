#include <algorithm>

#include "boot/hdd_security.h"
#include "host/binding.h"
#include "platform/hii_strings.h"
#include "tests/support/boot_variables.h"
#include "tests/support/setup_machine.h"
#include "uefi/services.h"

namespace parlen::test {
namespace {

using namespace std::chrono_literals;
constexpr auto kUser = HddPasswordType::kUser;
constexpr auto kMaster = HddPasswordType::kMaster;

// Two drives on the virtual board. The second holds the loader, which returns at a key.
class DrivePasswordsTest : public SetupMachine {
 protected:
  DrivePasswordsTest() {
    other_.serial = "S0";
    disk_.serial = "S1";
    disk_.model = "LONG MODEL NAME";
    disk_.AddProgram(EFI_REMOVABLE_MEDIA_FILE_NAME, [this](EFI_HANDLE) {
      booted_ = true;
      size_t index;
      return BootServices().WaitForEvent(1, &SystemTable().ConIn->WaitForKey, &index);
    });
    machine_.AddDriver([this](host::Core&) { booted_ = false; });
    SetNumbers(machine_.variables(), u"Timeout", {2});
  }

  // Ends at the next start's first prompt.
  void LockWith(std::u16string_view user, std::u16string_view master = {}) {
    machine_.PowerOn();
    machine_.Run([&] {
      ASSERT_EQ(SetHddPassword(1, master, kMaster), EFI_SUCCESS);
      ASSERT_EQ(SetHddPassword(1, user, kUser), EFI_SUCCESS);
    });
    machine_.PowerOn();
  }
  void Enter(std::u16string_view text) {
    machine_.Type(text);
    machine_.Press(keys::kEnter);
  }
  // From the box that announces the question, through two "retry" boxes.
  void FailThreeTimes() {
    for (int i = 0; i < 3; ++i) {
      machine_.Press(keys::kEnter);
      Enter(u"wrong");
    }
  }
  void OpenDrivePage() {
    GoToTab(u"Security");
    Open(u"HDD1:LONG MODEL N");
  }
  bool Boots() {
    return machine_.RunUntil([&] { return booted_; }, 5s);
  }
  static bool Reads(host::Disk& disk) {
    uint8_t sector[512];
    return !Failed(disk.ReadBlocks(&disk, disk.media().MediaId, 0, sizeof sector, sector));
  }
  HddSecurityProtocol& Service() { return *HandleProtocol<HddSecurityProtocol>(disk_.handle()); }
  uint16_t Status() {
    uint16_t status = 0;
    Service().GetStatus(&Service(), &status);
    return status;
  }

  host::Disk& other_ = machine_.AddDisk(host::DiskKind::kSata, 0);
  host::Disk& disk_ = machine_.AddDisk(host::DiskKind::kSata, 1);
  bool booted_ = false;
};

TEST_F(DrivePasswordsTest, APasswordSetOnTheDrivesPageLocksItUntilItIsTyped) {
  EnterSetup();
  OpenDrivePage();
  Open(u"Drive User Password");
  Enter(u"Secret");
  Enter(u"secret");
  EXPECT_FALSE(Shows(u"Drive Master Password"));
  for (const host::Variable& variable : machine_.variables().all()) {
    for (const ByteView clear : {BytesOf("SECRET").first(6), BytesOf(u"SECRET").first(12)})
      EXPECT_TRUE(std::ranges::search(variable.data, clear).empty());
  }

  machine_.PowerOn();
  EXPECT_TRUE(Shows(u"Please Enter HDD user password"));
  EXPECT_FALSE(Reads(disk_));
  EXPECT_TRUE(Reads(other_));
  machine_.Press(keys::kEnter);
  for (const char16_t slowly : std::u16string_view(u"secreT")) {
    machine_.Press(slowly);
    machine_.RunFor(600ms);
  }
  machine_.Press(keys::kEnter);
  EXPECT_TRUE(Reads(disk_));
  EXPECT_TRUE(machine_.text_screen().Shows(u"Parlen Setup version")) << "the POST screen is back";
  ASSERT_EQ(*Service().hdd_count, 2);
  EXPECT_EQ((*Service().hdd_table)[1].password, HddPassword{"SECRET"});

  EXPECT_TRUE(Boots());
  EXPECT_EQ(*Service().hdd_count, 0);
  EXPECT_EQ(*Service().hdd_table, nullptr);
  EXPECT_TRUE(Status() & HddSecurityProtocol::kFrozen);

  // After a boot that returned, the drives are listed again, but refuse changes.
  machine_.Press(u'x');
  WaitForSetup();
  OpenDrivePage();
  machine_.Run([] { EXPECT_EQ(SetHddPassword(1, u"other", kUser), EFI_ACCESS_DENIED); });
  machine_.Run([] { EXPECT_EQ(SetHddPassword(2, u"other", kUser), EFI_NOT_FOUND); });
}

TEST_F(DrivePasswordsTest, APasswordThatTheDriveRefusesIsToldAndLeavesItOpen) {
  EnterSetup();
  host::BindStatus<EFI_DEVICE_ERROR>(Service().SetPassword);
  OpenDrivePage();
  Open(u"Drive User Password");
  Enter(u"secret");
  Enter(u"secret");
  EXPECT_TRUE(Shows(u"The drive refused the change."));
  machine_.Press(keys::kEnter);
  EXPECT_FALSE(Status() & HddSecurityProtocol::kEnabled);
  machine_.PowerOn();
  EXPECT_TRUE(Boots());
}

TEST_F(DrivePasswordsTest, TheMasterPasswordOpensTheDriveForGoodButOnlyAtThePost) {
  LockWith(u"user", u"master");
  machine_.Press(keys::kEnter);
  Enter(u"user");
  machine_.Run([] { EXPECT_EQ(UnlockHddWithPassword(1, u"master", kMaster), EFI_SUCCESS); });
  EXPECT_TRUE(Status() & HddSecurityProtocol::kEnabled);

  machine_.PowerOn();
  FailThreeTimes();
  EXPECT_TRUE(Shows(u"Please Enter HDD master password"));
  machine_.Press(keys::kEnter);
  Enter(u"master");
  EXPECT_TRUE(Boots());
  machine_.PowerOn();
  EXPECT_TRUE(Boots());
}

TEST_F(DrivePasswordsTest, ADriveThatStaysLockedKeepsItsBootOptionAndOpensInSetup) {
  LockWith(u"user");
  const Numbers order = GetNumbers(machine_.variables(), u"BootOrder");
  ASSERT_EQ(order.size(), 1u);
  FailThreeTimes();
  FailThreeTimes();
  EXPECT_TRUE(Shows(u"WARMING: The HDD is locked."));
  machine_.Press(keys::kEnter);
  WaitForSetup();  // The boot was tried, and failed.
  EXPECT_FALSE(booted_ || Reads(disk_));
  EXPECT_EQ(GetNumbers(machine_.variables(), u"BootOrder"), order);

  OpenDrivePage();
  Open(u"Drive User Password");
  for (const auto* text : {u"user", u"", u""}) Enter(text);
  EXPECT_TRUE(Reads(disk_));
  machine_.PowerOn();
  EXPECT_TRUE(Boots());
}

TEST_F(DrivePasswordsTest, ATableThatCannotGrowKeepsItsDrives) {
  EnterSetup();
  HddSecurityProtocol late{};
  late.GetStatus = [](HddSecurityProtocol*, uint16_t* status) EFIAPI {
    *status = HddSecurityProtocol::kSupported;
    return EFI_SUCCESS;
  };
  machine_.Run([&] {
    ASSERT_EQ(BuildHddTable(), 2);
    host::Disk& disk = machine_.AddDisk(host::DiskKind::kSata, 2);
    disk.serial = "S2";
    machine_.core().handles().Install(&late, disk.Attach());
    machine_.core().pool().FailAllocation(1);
    EXPECT_EQ(BuildHddTable(), 2);
    EXPECT_EQ(GetHddRecord(1)->service, &Service());
    EXPECT_EQ(BuildHddTable(), 3) << "the new drive is tried again";
    EXPECT_EQ(GetHddRecord(2)->service, &late);
  });
}

TEST_F(DrivePasswordsTest, ADriveThatArrivesDuringThePromptWaitsItsTurn) {
  LockWith(u"user");
  HddSecurityProtocol late{};
  late.GetStatus = [](HddSecurityProtocol*, uint16_t* status) EFIAPI {
    *status = HddSecurityProtocol::kLocked;
    return EFI_SUCCESS;
  };
  machine_.Press(keys::kEnter);
  machine_.Type(u"us");
  machine_.Run([&] {
    host::Disk& disk = machine_.AddDisk(host::DiskKind::kSata, 2);
    disk.serial = "S2";
    machine_.core().handles().Install(&late, disk.Attach());
    machine_.core().handles().Install(kHddSecurityInitProtocolGuid, nullptr, disk.handle());
  });
  Enter(u"er");
  EXPECT_TRUE(Reads(disk_));
  EXPECT_TRUE(Shows(u"HDD2"));
  EXPECT_EQ((*late.hdd_table)[1].password, HddPassword{"USER"});
  machine_.Press({keys::kEnter, keys::kEscape, keys::kEnter, keys::kEscape, keys::kEnter});
  EXPECT_EQ(LocateHandles(kHddSecurityTableReadyGuid).size(), 3u);
}

}  // namespace
}  // namespace parlen::test
