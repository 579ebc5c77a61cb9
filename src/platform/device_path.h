// Device paths, checked once and owned.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"
#include "uefi/device_path.h"
#include "uefi/types.h"

namespace parlen {

// One node of a DevicePath; it lives as long as the path does.
struct DevicePathNode {
  uint8_t type = 0;
  uint8_t subtype = 0;
  ByteView bytes;  // the whole node, with its header

  bool Is(uint8_t wanted_type, uint8_t wanted_subtype) const {
    return type == wanted_type && subtype == wanted_subtype;
  }
  // The node as one of the standard's structs; nothing when it is too short for that.
  template <typename T>
  std::optional<T> As() const {
    return Load<T>(bytes, 0);
  }
  ByteView payload() const { return bytes.subspan(sizeof(EFI_DEVICE_PATH_PROTOCOL)); }
};

// A well-formed path: every node's length is sound and the last is the end node.
class DevicePath {
 public:
  DevicePath();  // the lone end node

  // The path at the start of untrusted bytes, up to its first end-of-path node. What follows it
  // (the next path of a load option's list) begins at size().
  static std::optional<DevicePath> From(ByteView bytes);
  // A path in the firmware's memory. Null is the empty path, and a broken node ends the copy.
  static DevicePath Copy(const EFI_DEVICE_PATH_PROTOCOL* path);
  static std::optional<DevicePath> OfHandle(EFI_HANDLE handle);

  bool empty() const { return bytes_.size() == sizeof(EFI_DEVICE_PATH_PROTOCOL); }
  size_t size() const { return bytes_.size(); }
  ByteView bytes() const { return bytes_; }
  // For firmware calls, which take paths without const but do not write to them.
  EFI_DEVICE_PATH_PROTOCOL* get() const;

  // All nodes but the closing end node; end-of-instance nodes are among them.
  std::vector<DevicePathNode> nodes() const&;
  void nodes() const&& = delete;
  bool HasNode(uint8_t type, uint8_t subtype) const;
  bool operator==(const DevicePath&) const = default;

 private:
  friend DevicePath AppendDevicePath(const DevicePath&, const DevicePath&);
  friend DevicePath AppendDevicePathNode(const DevicePath&, uint8_t, uint8_t, ByteView);
  friend std::optional<DevicePath> GetParentDevicePath(const DevicePath&);
  static DevicePath Closed(ByteView first_nodes, ByteView more_nodes = {});
  ByteView WithoutEnd() const;

  Bytes bytes_;
};

// Bytes up to and including the end node; a broken node ends the count before it.
size_t GetDevicePathSize(const EFI_DEVICE_PATH_PROTOCOL* path);

DevicePath AppendDevicePath(const DevicePath& first, const DevicePath& second);
DevicePath AppendDevicePathNode(const DevicePath& path, uint8_t type, uint8_t subtype,
                                ByteView payload);
inline DevicePath AppendDevicePathNode(const DevicePath& path, const DevicePathNode& node) {
  return AppendDevicePathNode(path, node.type, node.subtype, node.payload());
}
// The first instance without its last node; nothing when fewer than two nodes are there.
std::optional<DevicePath> GetParentDevicePath(const DevicePath& path);
// The device's path (none for a null handle) followed by a file-path node.
DevicePath BuildFileDevicePath(EFI_HANDLE device, std::u16string_view file_name);

struct LocatedDevice {
  EFI_HANDLE handle;
  DevicePath remaining;
};
// The handle with the protocol whose own path is the longest head of `path`.
std::optional<LocatedDevice> LocateDevice(const EFI_GUID& protocol, const DevicePath& path);

// A short text such as "PCI(1F|2)\", for devices that have no name.
std::u16string FormatDevicePath(const DevicePath& path);

}  // namespace parlen
