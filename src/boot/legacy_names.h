// What menus call a legacy boot device.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/device_path.h"
#include "uefi/legacy_bios.h"

namespace parlen {

// "SATA 2", "USB 1" and the like, from the path's last messaging node; empty when it has none.
// `identify` is the drive's answer to IDENTIFY, or null.
std::u16string DescribeDevicePath(const DevicePath& path, const ATA_IDENTIFY_DATA* identify);

// What the board tells of its disks; the driver's entry fills it in.
struct LegacyNamingHost {
  // The label of the board connector that a disk hangs on ("SATA3_0"), or null when it names none.
  const char* (*connector_name)(EFI_HANDLE disk) = nullptr;
};
LegacyNamingHost& LegacyNaming();

std::u16string BuildLegacyDeviceName(const BBS_TABLE& entry, uint16_t bbs_index,
                                     std::span<const HDD_INFO> channels);

}  // namespace parlen
