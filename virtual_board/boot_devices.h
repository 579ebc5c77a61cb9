// Finding what the machine can boot from.
#pragma once

#include <string>
#include <vector>

#include "platform/device_path.h"
#include "platform/setup_variable.h"

namespace parlen::virtual_board {

struct BootDevice {
  std::u16string description;
  DevicePath path;
  bool is_disk = false;
};

// Volumes that hold a loader, then legacy drives, the shell and the network, as far as the settings
// allow.
std::vector<BootDevice> FindBootDevices(const Setup& setup);

// The model of the drive that a path leads into.
std::u16string DriveModel(const DevicePath& path);
// The same, and where it is plugged in.
std::u16string DescribeDrive(const DevicePath& path);

}  // namespace parlen::virtual_board
