// Board operations that the board's screens and tools call directly: the bus behind a slot, the
// disk power saver's ACPI entry and its chipset check, and the cold reset.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/bytes.h"
#include "platform/result.h"
#include "uefi/vendor/storage_ports.h"

namespace parlen {

// The bus behind a board slot code; slot code 0 is bus 0. A slot whose bus cannot be found is
// absent: never bus 0, whose host bridge always exists.
Result<uint8_t> GetRootPortBus(uint8_t slot_code);

// The board's PCI data, as the platform's firmware file holds it: rows of a fixed size from the
// "$PCIDATA" tag on, each naming its board location by a slot code.
class BoardPciData {
 public:
  static std::optional<BoardPciData> Find(ByteView section);
  // Nothing for a row that does not lie whole inside the section.
  std::optional<uint8_t> SlotCodeOfRow(uint32_t row) const;

 private:
  explicit BoardPciData(ByteView rows) : rows_(rows) {}
  ByteView rows_;
};

// Success when the disk power saver may switch the disks: the chipset's settings and its SATA
// controllers allow it.
EFI_STATUS CheckChipsetSetupOption();

// The disk power saver's entry in the board's "HLFT" ACPI table.
struct [[gnu::packed]] IdlevaultAcpiEntry {
  static constexpr uint8_t kType = 20;

  uint8_t type;
  uint32_t length;
  uint8_t enable;
  char power_rail[16];
  char power_on[32];
  char power_off[32];
  uint8_t disk_count;
  IdlevaultDiskRecord disks[kIdlevaultDisks];
};
static_assert(sizeof(IdlevaultAcpiEntry) == 229);

// The entry follows the disk data block (or is disabled without one) and its table is published
// again. A table without the entry, or with a damaged chain of entries, stays as it is.
void UpdateIdlevaultAcpiEntry(const IdlevaultDataBlock* block);
void FillIdlevaultAcpiEntry(const IdlevaultDataBlock* block, IdlevaultAcpiEntry& entry);
// The entry of that type in an ACPI table's chain, or nothing when the chain breaks first.
std::optional<size_t> FindAcpiEntry(ByteView table, uint8_t type, size_t size);

[[noreturn]] void ResetSystemCold();

}  // namespace parlen
