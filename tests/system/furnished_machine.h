// A machine that has been in use: disks with loaders, an operating system's variables, and
// whatever a test adds of passwords, a locked drive and the boot picker.
#pragma once

#include "boot/access.h"
#include "browser/records.h"
#include "tests/support/setup_machine.h"

namespace parlen::test {

inline constexpr std::u16string_view kAdministratorPassword = u"admin";
inline constexpr std::u16string_view kUserPassword = u"user";
inline constexpr std::u16string_view kDrivePassword = u"drive";
// Boots the operating system from the POST.
inline constexpr host::Key kLoaderHotKey = keys::F(5);

using Variables = std::vector<host::Variable>;

bool Holds(const Variables& variables, const host::Variable& variable);
// The names of the variables that are not the same in both, sorted, each with a space after it.
std::string Differences(const Variables& first, const Variables& second);

class FurnishedMachine : public SetupMachine {
 protected:
  FurnishedMachine();
  ~FurnishedMachine() override { machine_.PowerOff(); }

  host::VariableStore& nvram() { return machine_.variables(); }
  // Switches off, and leaves nothing in the store but these.
  void Restore(const Variables& variables);
  void ChangeSetup(const std::function<void(Setup&)>& change);
  void ChangeEngine(const std::function<void(VyxParlenSetup&)>& change);

  // Each of these starts the machine.
  void SetPasswords();
  void LockDrive();
  void FillBootSlots();

  // Unlike their kin in SetupMachine, these work in any language and only answer false when they
  // do not get there.
  bool InSetup();
  bool BoxIsOpen();
  bool ReachSetup();
  bool ReachLoader();
  bool ReachTab(EFI_FORM_ID form);
  bool ReachItem(const std::function<bool(const ControlInfo&)>& is_wanted);
  bool ReachItem(EFI_STRING_ID board_prompt);
  bool FollowNextLink();
  void CloseBoxes();
  void Enter(std::u16string_view text);

  // A loader is running. It returns at the next key.
  bool in_loader_ = false;

 private:
  EFI_STATUS RunLoader();
};

}  // namespace parlen::test
