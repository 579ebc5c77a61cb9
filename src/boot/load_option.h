// One Boot#### or Driver#### variable, checked and taken apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "boot/device_serial.h"
#include "platform/bytes.h"
#include "platform/device_path.h"
#include "uefi/system_table.h"

namespace parlen {

// One device of a legacy option's group.
struct LegacyDeviceRecord {
  uint16_t bbs_index = 0;
  std::u16string name;
  DeviceSerial serial = {};
};

struct BootOptionRecord {
  static constexpr uint32_t kActive = LOAD_OPTION_ACTIVE;

  bool IsActive() const { return (attributes & kActive) != 0; }
  bool IsHidden() const { return (attributes & LOAD_OPTION_HIDDEN) != 0; }
  // Such an option stands as the marker in the cached order.
  bool IsDisabled() const { return !IsActive() && !IsHidden(); }
  bool IsLegacy() const { return bbs_type.has_value(); }

  uint16_t number = 0;
  uint32_t attributes = 0;
  std::u16string description;
  DevicePath device_path;
  std::optional<DevicePath> second_path;  // Of a legacy option: its first device.
  Bytes optional_data;

  // Legacy options only.
  std::optional<uint16_t> bbs_type;
  size_t group_offset = 0;  // Of the option's group in the LegacyDevOrder data.
  std::vector<LegacyDeviceRecord> devices;
};

// The device type of a path that starts with a BBS node.
std::optional<uint16_t> LegacyDeviceType(const DevicePath& path);

// The operating system can write these variables, so nothing in them is taken on trust.
std::optional<BootOptionRecord> ParseLoadOption(uint16_t number, ByteView bytes);

}  // namespace parlen
