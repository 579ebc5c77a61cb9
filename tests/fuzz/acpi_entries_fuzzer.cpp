// The entry walk of the board's "HLFT" ACPI table, which another driver hands over: whatever the
// chain holds, the walk ends, and an entry that it finds lies whole inside the table.
#include <cstdlib>

#include "board/board_support.h"
#include "uefi/firmware_services.h"

using namespace parlen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the type that is looked for, so that short entries are found too.
  const uint8_t type = data[0];
  const ByteView table(data + 1, size - 1);
  const size_t wanted = type == IdlevaultAcpiEntry::kType ? sizeof(IdlevaultAcpiEntry) : 1;
  const auto offset = FindAcpiEntry(table, type, wanted);
  if (!offset) return 0;
  if (*offset < sizeof(EFI_ACPI_DESCRIPTION_HEADER) || !Holds(table, *offset, wanted) ||
      table[*offset] != type) {
    std::abort();
  }
  if (type == IdlevaultAcpiEntry::kType) {
    // The update reads the entry that it found as a whole.
    if (!Load<IdlevaultAcpiEntry>(table, *offset)) std::abort();
  }
  return 0;
}
