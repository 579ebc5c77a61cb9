#include "post/special_control.h"

#include "boot/boot_options.h"
#include "boot/flow_state.h"
#include "boot/legacy_order.h"
#include "browser/browser_view.h"
#include "browser/driver_health.h"
#include "browser/form_callbacks.h"
#include "browser/hdd_page.h"
#include "browser/question.h"
#include "browser/setup_actions.h"
#include "browser/setup_session.h"
#include "browser/variable_cache.h"
#include "graphics/pointer.h"
#include "platform/hii_strings.h"
#include "post/enter_setup.h"
#include "post/launch.h"
#include "resources/string_ids.h"
#include "ui/dynamic_lists.h"

namespace parlen {
namespace {

// Settings that need a reset must not be booted past: the user is asked to save and exit instead.
bool ExitInsteadOfBoot() {
  if (!Session().reset_on_setup_exit) return false;
  if (SaveAndExit()) View().Quit();
  return true;
}

void LendScreen() {
  StopMouse();
  ClearConsoleForBoot();
}

bool BootAnyFile(const EFI_GUID* firmware_file, std::u16string_view paths) {
  if (firmware_file && !Failed(BootFvApplication(*firmware_file))) return true;
  while (!paths.empty()) {
    const std::u16string_view path = paths.substr(0, paths.find(u'|'));
    if (!path.empty() && !Failed(BootFileOnAnyVolume(path))) return true;
    paths.remove_prefix(std::min(path.size() + 1, paths.size()));
  }
  return false;
}

bool BootFiles(const SpecialItem& item) {
  if (!(item.flags & (SpecialItem::kBootFirmwareFile | SpecialItem::kBootPaths))) return false;
  if (ExitInsteadOfBoot()) return true;
  const EFI_GUID* firmware_file =
      item.flags & SpecialItem::kBootFirmwareFile ? &item.guid : nullptr;
  const std::u16string_view paths = item.flags & SpecialItem::kBootPaths ? item.paths : u"";
  if (Flow().setup_instead_of_boot || (!firmware_file && paths.empty())) return false;
  LendScreen();
  const bool booted = BootAnyFile(firmware_file, paths);
  InitSetupStyle();
  if (!booted)
    View().ShowMessage(GetOwnString(strings::kWarningTitle), GetOwnString(strings::kNotFound));
  return booted;
}

void BootOverride(uint16_t index) {
  if (ExitInsteadOfBoot() || Flow().setup_instead_of_boot) return;
  LendScreen();
  // As the item was named.
  BootByIndex(index, ExpandLegacyDevices());
  InitSetupStyle();
}

void SelectLegacyGroup(uint16_t position) {
  const BootOptionRecord* option = LegacyOptionAt(position);
  if (!option) return;
  SelectLegacyOption(option);
  SetVariableRegion(variable_index::kLegacyGroup, 0,
                    BytesOf(static_cast<uint16_t>(option->devices.size())));
}

}  // namespace

bool RunSpecialControlAction(const ControlInfo& control) {
  const auto condition = FindConditionOpcode(control);
  if (!condition) return false;
  const SpecialItem& item = *condition->item;
  const uint16_t value = condition->value;
  if (!(item.flags & SpecialItem::kActByKind)) return BootFiles(item);
  switch (item.kind) {
    case SpecialKind::kBootOption:
      BootOverride(value);
      return true;
    case SpecialKind::kExitAction:
      RunExitAction(static_cast<ExitAction>(value));
      return true;
    case SpecialKind::kFormCallback:
      NotifyFormChanged(control.handle, value, &item);
      break;
    case SpecialKind::kLegacyGroup:
      SelectLegacyGroup(value);
      break;
    case SpecialKind::kHddSecurity:
      SelectHddForForms(value);
      break;
    case SpecialKind::kHealthDriver:
      SaveDriverHealthCount(value);
      break;
    case SpecialKind::kHealthController:
      RepairHealthDriver(control.page, value);
      break;
    default:
      break;
  }
  return false;
}

}  // namespace parlen
