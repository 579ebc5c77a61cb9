#include "virtual_board/forms/boot_slot_table.h"

#include "boot/boot_slots.h"
#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "platform/print.h"
#include "platform/text.h"
#include "uefi/services.h"
#include "virtual_board/forms/setup_forms.h"

namespace parlen::virtual_board {
namespace {

struct BootSlotTable {
  BootSlotProtocol protocol{};
  EFI_HII_HANDLE package = nullptr;
};

// Without words, so that it reads the same in every language.
std::u16string Prompt(uint8_t slot, const BootSlotRow& row) {
  const std::u16string name = TextFromBytes(BytesOf(row.SlotName));
  if (name.empty()) return UnicodeSPrint(u"%d:  ---", slot + 1);
  const auto stored = ReadBootSlot(slot);
  return UnicodeSPrint(u"%d:  %s (%s)%s", slot + 1, name, TextFromBytes(BytesOf(row.DeviceName)),
                       stored && stored->is_default ? u" *" : u"");
}

void EFIAPI Refresh() {
  const BootSlotTable& table = State<BootSlotTable>();
  for (uint8_t slot = 0; slot < kBootSlotCount; ++slot) {
    SetStringAllLanguages(table.package, kBootSlotPrompts[slot],
                          Prompt(slot, table.protocol.Rows[slot]));
  }
}

}  // namespace

void InstallBootSlotTable(EFI_HII_HANDLE package) {
  BootSlotTable& table = State<BootSlotTable>();
  table.package = package;
  table.protocol.Refresh = Refresh;
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &table.protocol);
}

void EditBootSlot(uint8_t slot) {
  if (const auto configure = State<BootSlotTable>().protocol.Configure) configure(slot);
  Refresh();
}

}  // namespace parlen::virtual_board
