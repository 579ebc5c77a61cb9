// Finds and loads the image that a boot option's device path stands for.
#pragma once

#include "platform/device_path.h"
#include "platform/result.h"
#include "uefi/types.h"

namespace parlen {

// The path may be a short form (a partition, a USB class or serial number) or name just a device,
// whose default loader is then taken. A driver that needs repair gets its chance first.
Result<EFI_HANDLE> LoadBootImage(const DevicePath& path);

// The whole path of the partition that a short hard-drive path names. Any other path, and that of
// a disk which is gone, stays as it is.
DevicePath ExpandHardDriveDevicePath(const DevicePath& path);

}  // namespace parlen
