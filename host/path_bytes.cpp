/*
 * Builds device paths from nodes and takes them apart again as plain bytes. MakePath writes a path
 * closed by an end node. PathBody walks one up to its first end node, NodesOf splits that stretch
 * into nodes, and FileNameIn picks text out of those. Only PathBody checks node lengths, so the
 * other readers depend on it.
 */
#include "host/path_bytes.h"

#include <cstring>
#include <utility>

#include "host/fault.h"

namespace parlen::host {
namespace {

constexpr size_t kPathNodeHeaderSize = sizeof(EFI_DEVICE_PATH_PROTOCOL);

size_t NodeLength(const uint8_t* node) {
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(node)->Length;
}

void AppendNode(Bytes& path, const PathNode& node) {
  // The stored length counts the header too, so two bytes of data give 6.
  const uint16_t length = kPathNodeHeaderSize + node.data.size();
  Append(path, BytesOf(EFI_DEVICE_PATH_PROTOCOL{node.type, node.subtype, length}));
  Append(path, node.data);
}

}  // namespace

Bytes MakePath(const std::vector<PathNode>& nodes) {
  Bytes path;
  for (const PathNode& node : nodes) AppendNode(path, node);
  AppendNode(path, {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, {}});
  return path;
}

ByteView PathBody(const void* path) {
  const auto* first = static_cast<const uint8_t*>(path);
  const uint8_t* node = first;
  for (; *node != END_DEVICE_PATH_TYPE; node += NodeLength(node)) {
    // A length of zero would keep the walk on the same node for ever, so anything below the header
    // size ends it.
    if (NodeLength(node) >= kPathNodeHeaderSize) continue;
    Fault("a device path with a node shorter than its header was given to the firmware");
    break;
  }
  return {first, node};
}

std::vector<PathNode> NodesOf(const void* path) {
  std::vector<PathNode> nodes;
  for (ByteView rest = PathBody(path); !rest.empty();) {
    const size_t length = NodeLength(rest.data());
    nodes.push_back({rest[0], rest[1], Bytes(&rest[0] + kPathNodeHeaderSize, &rest[0] + length)});
    rest = rest.subspan(length);
  }
  return nodes;
}

std::u16string FileNameIn(const void* path) {
  std::u16string name;
  for (const PathNode& node : NodesOf(path)) {
    if (node.type != MEDIA_DEVICE_PATH || node.subtype != MEDIA_FILEPATH_DP) continue;
    if (node.data.size() < sizeof(char16_t)) continue;
    // An odd last byte is dropped: 5 bytes give 2 characters.
    std::u16string part(node.data.size() / sizeof(char16_t), 0);
    std::memcpy(part.data(), node.data.data(), part.size() * sizeof(char16_t));
    if (!name.empty() && !name.ends_with(u'\\') && !part.starts_with(u'\\')) name += u'\\';
    // Going through c_str() ends the part at its first null, which keeps a stored terminator out
    // of the name.
    name += part.c_str();
  }
  return name;
}

std::vector<PathNode> PciFunction(uint8_t device, uint8_t function) {
  // The compressed id PNP0A03 of a PCI root bridge, and its unique id.
  constexpr uint32_t kRootBridge[] = {0x0A0341D0, 0};
  // A PCI node holds the function before the device.
  return {{ACPI_DEVICE_PATH, ACPI_DP, ToBytes(BytesOf(kRootBridge))},
          {HARDWARE_DEVICE_PATH, HW_PCI_DP, {function, device}}};
}

EFI_STATUS CopyOut(ByteView data, size_t* size, void* buffer) {
  if (!size) return EFI_INVALID_PARAMETER;
  // This comes before the null check, so that a caller may ask for the size with zero and no
  // buffer.
  if (*size < data.size()) {
    *size = data.size();
    return EFI_BUFFER_TOO_SMALL;
  }
  if (!buffer && !data.empty()) return EFI_INVALID_PARAMETER;
  *size = data.size();
  std::copy(data.begin(), data.end(), static_cast<uint8_t*>(buffer));
  return EFI_SUCCESS;
}

}  // namespace parlen::host
