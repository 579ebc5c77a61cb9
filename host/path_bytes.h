// Device paths as plain bytes. The core keeps its own handling of them, apart from the driver's, so
// that a fault in one cannot hide behind the same fault in the other.
#pragma once

#include <string>
#include <vector>

#include "platform/bytes.h"
#include "uefi/device_path.h"

namespace parlen::host {

struct PathNode {
  uint8_t type;
  uint8_t subtype;
  Bytes data;
};

// The nodes, followed by an end node.
Bytes MakePath(const std::vector<PathNode>& nodes);
std::vector<PathNode> NodesOf(const void* path);
// The bytes before the first end node.
ByteView PathBody(const void* path);
// The file path nodes, joined by backslashes.
std::u16string FileNameIn(const void* path);

// The path of a PCI function on the first bus, to which more nodes may be added.
std::vector<PathNode> PciFunction(uint8_t device, uint8_t function);

inline const EFI_DEVICE_PATH_PROTOCOL* AsPath(const Bytes& path) {
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(path.data());
}

// The bytes of a text, with its terminator.
template <typename Char>
ByteView TerminatedBytes(const std::basic_string<Char>& text) {
  return ElementBytes(std::span(text.c_str(), text.size() + 1));
}

inline Bytes ToBytes(ByteView view) { return {view.begin(), view.end()}; }

// The usual way to return data of any size: copies it when `*size` is enough, and sets `*size`.
EFI_STATUS CopyOut(ByteView data, size_t* size, void* buffer);

}  // namespace parlen::host
