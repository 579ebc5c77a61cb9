#include "board/drive_names.h"

#include <array>

#include "board/board_support.h"
#include "board/sata_ports.h"
#include "board/super_io.h"
#include "boot/boot_options.h"
#include "platform/device_name.h"
#include "platform/print.h"
#include "post/boot_image.h"
#include "uefi/driver_model.h"
#include "uefi/services.h"
#include "uefi/storage.h"

namespace parlen {
namespace {

constexpr size_t kModelLength = 99;
// Set when the M.2 socket M2_1 has its lanes; clear, they went to the fourth port of the second
// SATA controller.
constexpr uint8_t kStrapM2Lanes = 0x04;

constexpr uint8_t kSataEPort = 4, kSecondControllerLastPort = 9, kZorvaSocket = 10,
                  kSecondZorvaSocket = 11, kM2Socket = 12, kThunderboltBay = 13;

bool AtLocation(const ConnectorRow& row, const DiskPlace& place) {
  const auto bus = GetRootPortBus(row.slot_code);
  return bus && *bus == place.bus && row.device == place.device && row.function == place.function;
}

std::optional<uint8_t> FindConnector(const DiskPlace& place) {
  for (uint8_t code = 0; code < kSataPortLocations.size(); ++code) {
    const Connector& connector = kSataPortLocations[code];
    if (place.atapi && AtLocation(connector.ide, place)) {
      if (connector.ide.ide_position == place.channel * 16 + place.device_number) return code;
      continue;
    }
    if (AtLocation(connector.ahci, place) && connector.ahci.ahci_port == place.channel) return code;
  }
  return std::nullopt;
}

// The strap decides where the lanes of the shared M.2 socket went.
std::optional<uint8_t> LabelCode(uint8_t code) {
  SelectSioDevice(super_io::kStrapDevice);
  SetSioBits(super_io::kStrapControl, kStrapM2Lanes);
  const bool m2_lanes = ReadSioRegister(super_io::kStrapLevels) & kStrapM2Lanes;
  switch (code) {
    case kSecondZorvaSocket:
      return kZorvaSocket;
    case kM2Socket:
      return m2_lanes ? std::optional(code) : std::nullopt;
    case kSecondControllerLastPort:
      return m2_lanes ? code : kM2Socket;
    case kThunderboltBay:
      return kSataEPort;
    default:
      return code;
  }
}

std::u16string ModelOf(EFI_HANDLE disk) {
  std::u16string model = GetDeviceName(disk).value_or(u"").substr(0, kModelLength);
  return model.erase(model.find_last_not_of(u' ') + 1);
}

}  // namespace

const char* SataPortNameAt(const DiskPlace& place) {
  const auto code = FindConnector(place);
  const auto label = code ? LabelCode(*code) : std::nullopt;
  return label ? kSataPortNames[*label] : nullptr;
}

const char* GetSataPortName(EFI_HANDLE disk) {
  const auto path = DevicePath::OfHandle(disk);
  const auto controller = path ? LocateDevice(EFI_PCI_IO_PROTOCOL::kGuid, *path) : std::nullopt;
  auto* pci = controller ? HandleProtocol<EFI_PCI_IO_PROTOCOL>(controller->handle) : nullptr;
  auto* info = HandleProtocol<EFI_DISK_INFO_PROTOCOL>(disk);
  size_t segment = 0, bus = 0, device = 0, function = 0;
  uint32_t channel = 0, device_number = 0;
  if (!pci || !info || Failed(pci->GetLocation(pci, &segment, &bus, &device, &function)) ||
      Failed(info->WhichIde(info, &channel, &device_number)))
    return nullptr;
  std::optional<DevicePathNode> last;
  for (const DevicePathNode& node : controller->remaining.nodes()) {
    if (node.type == MESSAGING_DEVICE_PATH) last = node;
  }
  if (!last) return nullptr;
  return SataPortNameAt({static_cast<uint8_t>(bus), static_cast<uint8_t>(device),
                         static_cast<uint8_t>(function), last->subtype == MSG_ATAPI_DP, channel,
                         device_number});
}

EFI_HANDLE GetWholeDiskHandle(EFI_HANDLE handle) {
  const auto* blocks = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(handle);
  if (!blocks || !blocks->Media->LogicalPartition) return handle;
  std::optional<DevicePath> path = DevicePath::OfHandle(handle);
  while (path && (path = GetParentDevicePath(*path))) {
    const auto parent = LocateDevice(EFI_BLOCK_IO_PROTOCOL::kGuid, *path);
    const auto* parent_blocks =
        parent ? HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(parent->handle) : nullptr;
    if (!parent_blocks) break;
    if (!parent_blocks->Media->LogicalPartition) return parent->handle;
  }
  return handle;
}

std::optional<std::u16string> MakeDriveOptionName(const DevicePath& path,
                                                  std::u16string_view name) {
  const DevicePath full = ExpandHardDriveDevicePath(path);
  if (!LocateDevice(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::kGuid, full))
    return UnicodeSPrint(u"%s (Drive not present)", name);
  const auto blocks = LocateDevice(EFI_BLOCK_IO_PROTOCOL::kGuid, full);
  if (!blocks) return std::nullopt;
  const EFI_HANDLE disk = GetWholeDiskHandle(blocks->handle);
  const std::u16string model = ModelOf(disk);
  if (const char* connector = GetSataPortName(disk))
    return UnicodeSPrint(u"%s (%a: %s)", name, connector, model);
  // A disk on no connector of the board, such as an NVMe, virtio or USB disk, has its model alone.
  if (model.empty()) return std::nullopt;
  return UnicodeSPrint(u"%s (%s)", name, model);
}

void AddDriveConnectorNames() {
  for (BootOptionRecord& option : BootOptions().records) {
    const DevicePath& path = option.device_path;
    if (path.empty() || !path.nodes().front().Is(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP)) continue;
    if (auto name = MakeDriveOptionName(path, option.description))
      option.description = std::move(*name);
  }
}

}  // namespace parlen
