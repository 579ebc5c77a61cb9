// The platform's memory-information service: for each memory slot, a table of timing values (a
// column per profile, a row per timing) that the memory-timing screen offers. The service's owner
// opens that screen through the member that the setup driver fills in.
#pragma once

#include <cstddef>

#include "uefi/types.h"

namespace parlen {

inline constexpr size_t kTimingColumns = 5;
inline constexpr size_t kTimingRows = 11;
inline constexpr size_t kModuleTexts = 8;

struct TimingCell {
  uint16_t Value;
  char16_t Text[17];  // Empty: the cell has no value.
};
static_assert(sizeof(TimingCell) == 36);

struct MemoryModuleRecord {
  TimingCell Cells[kTimingColumns][kTimingRows];  // Column by column.
  uint8_t ColumnPresent[kTimingColumns];
  uint8_t Reserved[7];
  const char16_t* ColumnNames[kTimingColumns];
  const char16_t* RowNames[kTimingRows];
  // Of these the second is the size, the fourth the bandwidth, the eighth the SPD extension.
  const char16_t* ModuleTexts[kModuleTexts];
};
static_assert(offsetof(MemoryModuleRecord, ColumnPresent) == 1980);
static_assert(offsetof(MemoryModuleRecord, ColumnNames) == 1992);
static_assert(offsetof(MemoryModuleRecord, RowNames) == 2032);
static_assert(offsetof(MemoryModuleRecord, ModuleTexts) == 2120);

struct MemorySlotEntry {
  uint64_t Reserved;
  uint64_t Populated;
  MemoryModuleRecord* Record;
};
static_assert(sizeof(MemorySlotEntry) == 24);

struct MemoryInfoProtocol {
  static constexpr EFI_GUID kGuid = Guid("C53ECA73-C1D7-43B5-9717-A435B203A86B");

  EFI_STATUS(EFIAPI* Refresh)();
  uint8_t SlotCount;
  MemorySlotEntry* Slots;
  uint64_t Reserved;
  EFI_STATUS(EFIAPI* ShowTimingScreen)();  // Filled in by the setup driver.
};
static_assert(offsetof(MemoryInfoProtocol, SlotCount) == 8);
static_assert(offsetof(MemoryInfoProtocol, Slots) == 16);
static_assert(offsetof(MemoryInfoProtocol, ShowTimingScreen) == 32);

// The platform's limits, under the Setup variable's GUID.
struct NBPlatformData {
  uint8_t Reserved[3];
  uint8_t MaxFrequencyCode;  // The highest frequency code that the board allows.
};
static_assert(sizeof(NBPlatformData) == 4);

}  // namespace parlen
