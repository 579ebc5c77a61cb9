#include "post/boot_slot_menus.h"

#include <algorithm>

#include "boot/boot_slots.h"
#include "platform/hii_strings.h"
#include "platform/print.h"
#include "platform/setup_variable.h"
#include "post/boot_picker.h"
#include "post/launch.h"
#include "resources/string_ids.h"
#include "uefi/services.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/popup_edit_box.h"
#include "ui/dialogs/selection_popup.h"

namespace parlen {
namespace {

constexpr size_t kMaxTypedName = 16;

void Tell(EFI_STRING_ID title, EFI_STRING_ID text) {
  ShowMessageBoxByIds(title, text, MessageBoxType::kOk);
}

EFI_STATUS TellIfUnsaved(EFI_STATUS status) {
  if (Failed(status)) Tell(strings::kError, strings::kSaveFailed);
  return status;
}

EFI_STATUS NameSlot(uint8_t slot, std::u16string_view proposal, const BootSlotKey& key) {
  const auto name =
      PopupTextEntry(strings::kEnterBootDeviceName, kMaxTypedName, EntryMode::kPlain, proposal);
  return name ? TellIfUnsaved(WriteBootSlotVariable(slot, *name, key)) : EFI_ABORTED;
}

EFI_STATUS BindSlot(uint8_t slot) {
  const std::vector<SlotDevice> devices = FindUnboundDevices();
  if (devices.empty()) {
    Tell(strings::kBootManager, strings::kNoMoreBootDevice);
    return EFI_SUCCESS;
  }
  std::vector<ListItem> items;
  items.reserve(devices.size());
  for (const SlotDevice& device : devices) items.push_back({device.name, items.size()});
  const auto chosen = RunSelectionPopup(GetOwnString(strings::kSelectSlotDevice), std::move(items));
  if (!chosen) return chosen.status();
  return NameSlot(slot, UnicodeSPrint(u"Boot Device %d", slot + 1), devices[*chosen].key);
}

EFI_STATUS SlotMenu(const BoundSlot& bound) {
  std::vector<ListItem> items;
  for (const EFI_STRING_ID id : {strings::kSetAsDefault, strings::kDelete, strings::kRename}) {
    items.push_back({GetOwnString(id), id});
  }
  const auto chosen = RunSelectionPopup(GetOwnString(strings::kBootManager), std::move(items));
  if (!chosen) return chosen.status();
  if (*chosen == strings::kRename) return NameSlot(bound.number, bound.slot.name, bound.slot.key);
  return TellIfUnsaved(*chosen == strings::kSetAsDefault
                           ? SetDefaultBootSlot(bound.number)
                           : WriteBootSlotVariable(bound.number, {}, {}));
}

}  // namespace

void AttachBootSlotProtocol() {
  auto* table = LocateProtocol<BootSlotProtocol>();
  if (!table) return;
  table->Configure = ConfigureBootSlot;
  FillBootSlotRows(*table, FindBoundSlots());
  if (table->Refresh) table->Refresh();
}

EFI_STATUS EFIAPI ConfigureBootSlot(uint8_t slot) {
  if (slot >= kBootSlotCount) return EFI_INVALID_PARAMETER;
  const std::vector<BoundSlot> slots = FindBoundSlots();
  const auto bound = std::find_if(slots.begin(), slots.end(),
                                  [slot](const BoundSlot& each) { return each.number == slot; });
  const EFI_STATUS status = bound == slots.end() ? BindSlot(slot) : SlotMenu(*bound);
  if (auto* table = LocateProtocol<BootSlotProtocol>()) FillBootSlotRows(*table, FindBoundSlots());
  return status;
}

void PostBootSlotPicker() {
  auto* table = LocateProtocol<BootSlotProtocol>();
  const auto setup = ReadSetupVariable();
  if (!table || !setup || !setup->boot_picker) return;
  const std::vector<BoundSlot> offered = FindBoundSlots();
  FillBootSlotRows(*table, offered);
  if (offered.empty()) return;

  PickerOffer offer{.seconds = setup->picker_countdown == 1 ? setup->picker_seconds : 0};
  for (const BoundSlot& bound : offered) {
    if (bound.slot.is_default) offer.preselected = static_cast<int>(offer.tiles.size());
    offer.tiles.push_back({bound.slot.key.type, bound.slot.name});
  }
  if (const auto tile = RunBootPicker(offer)) {
    BootByIndex(offered[*tile].device.boot_now_index, /*expand=*/true);
  }
}

}  // namespace parlen
