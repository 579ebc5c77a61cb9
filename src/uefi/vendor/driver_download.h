// The board's driver download, for other drivers' setup items.
#pragma once

#include "uefi/types.h"

namespace parlen {

struct OsTableRow {
  const char* name;  // ASCII, or null for a free row
  uint8_t count;     // files of this boot's lists for this system
};

struct DriverDownloadProtocol {
  static constexpr EFI_GUID kGuid = Guid("2E5158C7-6DF9-466E-8768-F2AF9B70F6FC");
  static constexpr size_t kOsRows = 16;

  // The network driver with the board's setup files.
  EFI_STATUS(EFIAPI* DownloadLanDriver)();
  // The package of a storage-driver kind of the list, such as "sata".
  EFI_STATUS(EFIAPI* DownloadStorageDriver)(const char* kind);
  // The operating systems offered; names that lists added stay for later runs of the boot.
  OsTableRow os_table[kOsRows];
};
static_assert(sizeof(OsTableRow) == 16);

}  // namespace parlen
