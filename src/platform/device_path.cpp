#include "platform/device_path.h"

#include <algorithm>

#include "platform/text.h"
#include "uefi/services.h"

namespace parlen {
namespace {

using NodeHeader = EFI_DEVICE_PATH_PROTOCOL;

constexpr NodeHeader kEndNode = {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE,
                                 sizeof(NodeHeader)};
constexpr size_t kMaxPayload = UINT16_MAX - sizeof(NodeHeader);

bool IsEnd(const NodeHeader& node) {
  return node.Type == kEndNode.Type && node.SubType == kEndNode.SubType;
}

bool IsBroken(const NodeHeader& node) { return node.Type == 0 || node.Length < sizeof(node); }

// The bytes before the end node, or before a broken one.
ByteView SoundNodes(const NodeHeader* path) {
  if (!path) return {};
  const auto* const start = reinterpret_cast<const uint8_t*>(path);
  size_t size = 0;
  while (!IsEnd(*path) && !IsBroken(*path)) {
    size += path->Length;
    path = reinterpret_cast<const NodeHeader*>(start + size);
  }
  return {start, size};
}

}  // namespace

DevicePath::DevicePath() { Append(bytes_, BytesOf(kEndNode)); }

DevicePath DevicePath::Closed(ByteView first_nodes, ByteView more_nodes) {
  DevicePath path;
  path.bytes_.assign(first_nodes.begin(), first_nodes.end());
  Append(path.bytes_, more_nodes);
  Append(path.bytes_, BytesOf(kEndNode));
  return path;
}

std::optional<DevicePath> DevicePath::From(ByteView bytes) {
  size_t size = 0;
  while (const auto node = Load<NodeHeader>(bytes, size)) {
    if (IsBroken(*node)) break;
    if (IsEnd(*node)) return Closed(bytes.first(size));
    size += node->Length;
  }
  return std::nullopt;
}

DevicePath DevicePath::Copy(const EFI_DEVICE_PATH_PROTOCOL* path) {
  return Closed(SoundNodes(path));
}

std::optional<DevicePath> DevicePath::OfHandle(EFI_HANDLE handle) {
  const auto* const path = HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(handle);
  if (!path) return std::nullopt;
  return Copy(path);
}

EFI_DEVICE_PATH_PROTOCOL* DevicePath::get() const {
  return reinterpret_cast<NodeHeader*>(const_cast<uint8_t*>(bytes_.data()));
}

ByteView DevicePath::WithoutEnd() const { return bytes().first(size() - sizeof(kEndNode)); }

std::vector<DevicePathNode> DevicePath::nodes() const& {
  std::vector<DevicePathNode> nodes;
  ByteView rest = WithoutEnd();
  while (const auto node = Load<NodeHeader>(rest)) {
    nodes.push_back({node->Type, node->SubType, rest.first(node->Length)});
    rest = rest.subspan(node->Length);
  }
  return nodes;
}

bool DevicePath::HasNode(uint8_t type, uint8_t subtype) const {
  const std::vector<DevicePathNode> all = nodes();
  return std::any_of(all.begin(), all.end(),
                     [&](const DevicePathNode& node) { return node.Is(type, subtype); });
}

size_t GetDevicePathSize(const EFI_DEVICE_PATH_PROTOCOL* path) {
  if (!path) return 0;
  const ByteView nodes = SoundNodes(path);
  const bool closed = IsEnd(*reinterpret_cast<const NodeHeader*>(nodes.data() + nodes.size()));
  return nodes.size() + (closed ? sizeof(kEndNode) : 0);
}

DevicePath AppendDevicePath(const DevicePath& first, const DevicePath& second) {
  return DevicePath::Closed(first.WithoutEnd(), second.WithoutEnd());
}

DevicePath AppendDevicePathNode(const DevicePath& path, uint8_t type, uint8_t subtype,
                                ByteView payload) {
  payload = Slice(payload, 0, kMaxPayload);
  const NodeHeader header = {type, subtype, static_cast<uint16_t>(sizeof(header) + payload.size())};
  Bytes node;
  Append(node, BytesOf(header));
  Append(node, payload);
  return DevicePath::Closed(path.WithoutEnd(), node);
}

std::optional<DevicePath> GetParentDevicePath(const DevicePath& path) {
  size_t parent_size = 0;
  size_t size = 0;
  for (const DevicePathNode& node : path.nodes()) {
    if (node.type == END_DEVICE_PATH_TYPE) break;
    parent_size = size;
    size += node.bytes.size();
  }
  if (parent_size == 0) return std::nullopt;
  return DevicePath::Closed(path.bytes().first(parent_size));
}

DevicePath BuildFileDevicePath(EFI_HANDLE device, std::u16string_view file_name) {
  return AppendDevicePathNode(DevicePath::OfHandle(device).value_or(DevicePath()),
                              MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, TerminatedBytes(file_name));
}

std::optional<LocatedDevice> LocateDevice(const EFI_GUID& protocol, const DevicePath& path) {
  const EFI_DEVICE_PATH_PROTOCOL* remaining = path.get();
  EFI_HANDLE handle = nullptr;
  if (Failed(BootServices().LocateDevicePath(&protocol, &remaining, &handle))) return std::nullopt;
  return LocatedDevice{handle, DevicePath::Copy(remaining)};
}

}  // namespace parlen
