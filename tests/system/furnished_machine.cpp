/*
 * Builds a virtual machine with two SATA disks, a USB disk and the variables of an installed
 * system, and drives it by key presses. ReachSetup and ReachLoader start the machine and wait a
 * limited time; ReachTab and ReachItem look, press one key and look again, and give up after a
 * fixed number of rounds. The flag in_loader_ ties this together: RunLoader, the program behind
 * the disks' loaders, sets it, ReachLoader waits for it and InSetup wants it clear. Restore
 * switches the machine off and replaces the whole store, so a start has to follow it.
 */
#include "tests/system/furnished_machine.h"

#include <set>

#include "boot/boot_slots.h"
#include "boot/hdd_security.h"
#include "browser/setup_tables.h"
#include "platform/post_state.h"
#include "platform/text.h"
#include "tests/support/boot_variables.h"
#include "uefi/services.h"
#include "ui/application.h"
#include "ui/decorations.h"
#include "virtual_board/settings.h"

namespace parlen::test {
namespace {

// Bounds for the loops that press a key until something shows, so that a screen which never gets
// there ends the search and not the test run.
constexpr int kMostTabs = 9;
constexpr int kMostRows = 30;
constexpr int kMostBoxes = 12;

}  // namespace

bool Holds(const Variables& variables, const host::Variable& variable) {
  return std::find(variables.begin(), variables.end(), variable) != variables.end();
}

// A variable counts when either side lacks its equal, so added, removed and changed ones are all
// named. A changed one turns up on both sides, and the set keeps its name once: {A=1, B=1} against
// {A=2, B=1} gives "A ".
std::string Differences(const Variables& first, const Variables& second) {
  std::set<std::u16string> names;
  for (const Variables* side : {&first, &second}) {
    for (const host::Variable& variable : *side) {
      if (!Holds(first, variable) || !Holds(second, variable)) names.insert(variable.name);
    }
  }
  std::string text;
  for (const std::u16string& name : names) text += UnicodeToAscii(name) + " ";
  return text;
}

FurnishedMachine::FurnishedMachine() {
  const host::Program loader = [this](EFI_HANDLE) { return RunLoader(); };
  host::Disk& system = machine_.AddDisk(host::DiskKind::kSata, 0);
  system.serial = "SYSTEM";
  system.AddProgram(u"\\os\\loader.efi", loader);
  system.AddFile(u"\\driver.efi", host::ProgramFile([](EFI_HANDLE) { return EFI_SUCCESS; }, true));
  host::Disk& data = machine_.AddDisk(host::DiskKind::kSata, 1);
  data.serial = "DATA";
  data.AddProgram(EFI_REMOVABLE_MEDIA_FILE_NAME, loader);
  machine_.AddDisk(host::DiskKind::kUsb).AddProgram(EFI_REMOVABLE_MEDIA_FILE_NAME, loader);
  // RunLoader clears the flag only after a key. A machine switched off while the loader waits
  // would otherwise carry it into the next start.
  machine_.AddDriver([this](host::Core&) { in_loader_ = false; });

  const Bytes option = LoadOption(u"Operating System", system.PathOf(u"\\os\\loader.efi"));
  SetBootOption(nvram(), 0, option);
  // Its file is not on the disk, yet BootOrder puts it first: a boot in that order has to get past
  // a failing entry before it comes to Boot0000.
  SetBootOption(nvram(), 1, LoadOption(u"Removed System", system.PathOf(u"\\gone.efi")));
  SetNumbers(nvram(), u"BootOrder", {1, 0});
  nvram().Set(u"Key0000", EFI_GLOBAL_VARIABLE, KeyOption(0, option, kLoaderHotKey.scan_code));
  for (const auto name : {u"Driver0000", u"Driver0001"}) {
    nvram().Set(name, EFI_GLOBAL_VARIABLE, LoadOption(name, system.PathOf(u"\\driver.efi")));
  }
  SetNumbers(nvram(), u"DriverOrder", {0, 1});
  SetNumbers(nvram(), u"Timeout", {1});
  ChangeSetup([](Setup& setup) { setup.legacy_bios = true; });
}

// A printable key or Enter has the scan code SCAN_NULL and ends the loader with success; a key
// such as Esc or an arrow makes it fail with EFI_ABORTED.
EFI_STATUS FurnishedMachine::RunLoader() {
  in_loader_ = true;
  auto* const input = SystemTable().ConIn;
  size_t index;
  BootServices().WaitForEvent(1, &input->WaitForKey, &index);
  EFI_INPUT_KEY key;
  input->ReadKeyStroke(input, &key);
  in_loader_ = false;
  return key.ScanCode == SCAN_NULL ? EFI_SUCCESS : EFI_ABORTED;
}

void FurnishedMachine::Restore(const Variables& variables) {
  machine_.PowerOff();
  // A test may have left a refusal or a power cut in force, which would otherwise hit the erasing
  // and writing below.
  nvram().AllowAllWrites();
  // Walks over a copy, because Erase changes the store meanwhile.
  for (const auto& old : Variables(nvram().all())) nvram().Erase(old.name, old.guid);
  for (const auto& each : variables) nvram().Set(each.name, each.guid, each.data, each.attributes);
}

// Starts from what is stored and falls back to the defaults, so changes add up: the constructor's
// legacy_bios survives a later change of boot_picker.
void FurnishedMachine::ChangeSetup(const std::function<void(Setup&)>& change) {
  Setup setup = nvram()
                    .GetAs<Setup>(kSetupVariableName, kSetupVariableGuid)
                    .value_or(virtual_board::DefaultSetup());
  change(setup);
  nvram().Set(kSetupVariableName, kSetupVariableGuid, BytesOf(setup));
}

void FurnishedMachine::ChangeEngine(const std::function<void(VyxParlenSetup&)>& change) {
  auto engine = nvram()
                    .GetAs<VyxParlenSetup>(kSetupEngineVariableName, kSetupEngineVariableGuid)
                    .value_or(VyxParlenSetup{.quiet_boot = true});
  change(engine);
  nvram().Set(kSetupEngineVariableName, kSetupEngineVariableGuid, BytesOf(engine),
              kStoredBootVariable);
}

void FurnishedMachine::SetPasswords() {
  machine_.PowerOn();
  ChangeEngine([](VyxParlenSetup& engine) {
    // Both passwords are encoded to the width of the user's field, so the two fields have to stay
    // equally wide.
    constexpr size_t kWidth = sizeof engine.user_password;
    CopyBytes(engine.user_password, CopyAndEncodePassword(kUserPassword, kWidth));
    CopyBytes(engine.administrator_password, CopyAndEncodePassword(kAdministratorPassword, kWidth));
  });
}

void FurnishedMachine::LockDrive() {
  machine_.PowerOn();
  machine_.Run(
      [] { EXPECT_EQ(SetHddPassword(1, kDrivePassword, HddPasswordType::kUser), EFI_SUCCESS); });
}

void FurnishedMachine::FillBootSlots() {
  machine_.PowerOn();
  machine_.Run([] {
    uint8_t slot = 0;
    for (const SlotDevice& device : FindUnboundDevices()) {
      if (slot < 2) WriteBootSlotVariable(slot++, device.name, device.key);
    }
    EXPECT_EQ(slot, 2);
  });
}

bool FurnishedMachine::InSetup() {
  // running() comes first, so the toolkit's state is asked for only while there is a machine.
  return machine_.running() && !in_loader_ && SetupApplication() &&
         GetPostState() == PostState::kInSetup;
}

bool FurnishedMachine::BoxIsOpen() {
  return machine_.running() && (PopupNestingCount() > 0 || IsPageEditActive());
}

bool FurnishedMachine::ReachSetup() {
  machine_.PowerOn();
  // A prompt that is open early, such as the one for a locked drive, would take the Del key for
  // itself.
  CloseBoxes();
  machine_.Press(keys::kDelete);
  return machine_.RunUntil([this] { return InSetup(); }, std::chrono::seconds(5));
}

bool FurnishedMachine::ReachLoader() {
  machine_.PowerOn();
  CloseBoxes();
  return machine_.RunUntil([this] { return in_loader_; }, std::chrono::seconds(20));
}

bool FurnishedMachine::ReachTab(EFI_FORM_ID form) {
  for (int i = 0; i < kMostTabs && InSetup() && !BoxIsOpen(); ++i) {
    if (GetPageRecord(CurrentSetupPage()->number())->form_id == form) return true;
    machine_.Press(keys::kRight);
  }
  return false;
}

bool FurnishedMachine::ReachItem(const std::function<bool(const ControlInfo&)>& is_wanted) {
  for (int i = 0; i < kMostRows && InSetup() && !BoxIsOpen(); ++i) {
    const ControlBase* control = CurrentSetupPage()->main_frame().current();
    if (control && is_wanted(control->info())) return true;
    machine_.Press(keys::kDown);
  }
  return false;
}

// String numbers are unique only within one HII package list, so this is for the board's own
// pages; on another driver's page the same number can be a different text.
bool FurnishedMachine::ReachItem(EFI_STRING_ID board_prompt) {
  return ReachItem([=](const ControlInfo& control) { return control.prompt == board_prompt; });
}

// The search begins with the current item, so a link already under the cursor is the one followed.
bool FurnishedMachine::FollowNextLink() {
  if (!ReachItem([](const ControlInfo& item) { return item.kind == ControlKind::kRef; })) {
    return false;
  }
  machine_.Press(keys::kEnter);
  return true;
}

void FurnishedMachine::CloseBoxes() {
  for (int i = 0; i < kMostBoxes && BoxIsOpen(); ++i) machine_.Press(keys::kEscape);
}

void FurnishedMachine::Enter(std::u16string_view text) {
  machine_.Type(text);
  machine_.Press(keys::kEnter);
}

}  // namespace parlen::test
