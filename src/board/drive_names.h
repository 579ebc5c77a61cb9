// The board's labels of the connectors that its disks hang on, and the disk boot options' names
// that setup shows with them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device_path.h"
#include "uefi/types.h"

namespace parlen {

// At the first entry to setup: each hard-drive boot option is named with its drive's connector
// and model, or marked as not present.
void AddDriveConnectorNames();

// "name (connector: model)", "name (model)" for a disk on no connector of the board, or
// "name (Drive not present)"; nothing keeps the name as it is.
std::optional<std::u16string> MakeDriveOptionName(const DevicePath& path, std::u16string_view name);

// The disk of a partition; any other handle is given back.
EFI_HANDLE GetWholeDiskHandle(EFI_HANDLE handle);

// The board's label of the disk's connector, such as "SATA3_0"; null when the board names none.
const char* GetSataPortName(EFI_HANDLE disk);

// Where a disk hangs: its controller's PCI location, and its channel and device as the disk
// reports them (an AHCI disk gives its port as the channel).
struct DiskPlace {
  uint8_t bus;
  uint8_t device;
  uint8_t function;
  bool atapi;  // the disk's path ends in an ATAPI node: the controller runs in IDE mode
  uint32_t channel;
  uint32_t device_number;
};
const char* SataPortNameAt(const DiskPlace& place);

}  // namespace parlen
