#include "post/boot_image.h"

#include "browser/driver_health.h"
#include "platform/buffer.h"
#include "platform/text.h"
#include "platform/usb_device.h"
#include "uefi/services.h"
#include "uefi/storage.h"

namespace parlen {
namespace {

Result<EFI_HANDLE> LoadImage(const DevicePath& path) {
  EFI_HANDLE image = nullptr;
  const EFI_STATUS status =
      BootServices().LoadImage(true, ImageHandle(), path.get(), nullptr, 0, &image);
  if (!Failed(status)) return image;
  // An image that may not run has been loaded all the same.
  if (status == EFI_SECURITY_VIOLATION && image) BootServices().UnloadImage(image);
  return Error{status};
}

Result<EFI_HANDLE> LoadDefaultFile(EFI_HANDLE volume) {
  return LoadImage(BuildFileDevicePath(volume, EFI_REMOVABLE_MEDIA_FILE_NAME));
}

std::optional<HARDDRIVE_DEVICE_PATH> AsPartition(const DevicePathNode& node) {
  return node.Is(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP) ? node.As<HARDDRIVE_DEVICE_PATH>()
                                                        : std::nullopt;
}

bool EndsInPartition(const DevicePath& path, const HARDDRIVE_DEVICE_PATH& wanted) {
  const auto partition = path.empty() ? std::nullopt : AsPartition(path.nodes().back());
  return partition && partition->PartitionNumber == wanted.PartitionNumber &&
         partition->SignatureType == wanted.SignatureType &&
         SameBytes(partition->Signature, wanted.Signature);
}

}  // namespace

DevicePath ExpandHardDriveDevicePath(const DevicePath& path) {
  const auto wanted = path.empty() ? std::nullopt : AsPartition(path.nodes().front());
  if (!wanted) return path;
  const DevicePath rest =
      DevicePath::From(path.bytes().subspan(wanted->Header.Length)).value_or(DevicePath());
  for (EFI_HANDLE handle : LocateHandles(EFI_BLOCK_IO_PROTOCOL::kGuid)) {
    const auto* blocks = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(handle);
    if (!blocks || !blocks->Media->LogicalPartition) continue;
    const auto partition = DevicePath::OfHandle(handle);
    if (partition && EndsInPartition(*partition, *wanted))
      return AppendDevicePath(*partition, rest);
  }
  return path;
}

namespace {

template <typename T>
bool MatchesOrAny(T wanted, T actual) {
  return wanted == actual || wanted == static_cast<T>(~T{0});
}

bool MatchesUsbClass(const USB_CLASS_DEVICE_PATH& wanted, const UsbDevice& usb) {
  const EFI_USB_DEVICE_DESCRIPTOR& device = usb.descriptor();
  if (!MatchesOrAny(wanted.VendorId, device.IdVendor) ||
      !MatchesOrAny(wanted.ProductId, device.IdProduct))
    return false;
  const auto is_wanted = [&](uint8_t device_class, uint8_t subclass, uint8_t protocol) {
    return MatchesOrAny(wanted.DeviceClass, device_class) &&
           MatchesOrAny(wanted.DeviceSubClass, subclass) &&
           MatchesOrAny(wanted.DeviceProtocol, protocol);
  };
  if (is_wanted(device.DeviceClass, device.DeviceSubClass, device.DeviceProtocol)) return true;
  // Storage devices have class 0, and tell the real one by their interface.
  const auto interface = device.DeviceClass == 0 ? usb.ReadInterface() : std::nullopt;
  return interface && is_wanted(interface->InterfaceClass, interface->InterfaceSubClass,
                                interface->InterfaceProtocol);
}

bool MatchesUsbNode(const DevicePathNode& node, EFI_HANDLE handle) {
  const auto usb = UsbDevice::OfHandle(handle);
  if (!usb) return false;
  if (node.subtype == MSG_USB_CLASS_DP) {
    const auto wanted = node.As<USB_CLASS_DEVICE_PATH>();
    return wanted && MatchesUsbClass(*wanted, *usb);
  }
  const EFI_USB_DEVICE_DESCRIPTOR& device = usb->descriptor();
  const auto wanted = node.As<USB_WWID_DEVICE_PATH>();
  return wanted && wanted->VendorId == device.IdVendor && wanted->ProductId == device.IdProduct &&
         TextFromBytes(node.bytes.subspan(sizeof(*wanted))) ==
             usb->ReadString(device.StrSerialNumber);
}

// The disk's partitions, or the disk itself when it has no partition table.
std::vector<EFI_HANDLE> VolumesOf(EFI_HANDLE disk) {
  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* entries = nullptr;
  size_t count = 0;
  if (Failed(BootServices().OpenProtocolInformation(disk, &EFI_DISK_IO_PROTOCOL::kGuid, &entries,
                                                    &count)))
    return {};
  const PoolPtr<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> owner(entries);
  std::vector<EFI_HANDLE> volumes;
  for (const auto& entry : std::span(entries, count)) {
    if (HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(entry.ControllerHandle))
      volumes.push_back(entry.ControllerHandle);
  }
  return volumes;
}

EFI_HANDLE FindUsbBootDevice(const DevicePath& path) {
  if (path.empty()) return nullptr;
  const DevicePathNode node = path.nodes().front();
  if (!node.Is(MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP) &&
      !node.Is(MESSAGING_DEVICE_PATH, MSG_USB_WWID_DP))
    return nullptr;
  for (EFI_HANDLE device : LocateHandles(EFI_USB_IO_PROTOCOL::kGuid)) {
    if (!MatchesUsbNode(node, device)) continue;
    for (EFI_HANDLE volume : VolumesOf(device)) {
      if (const auto probe = LoadDefaultFile(volume)) {
        BootServices().UnloadImage(*probe);
        return volume;
      }
    }
  }
  return nullptr;
}

EFI_HANDLE FindBootVolume(const DevicePath& path) {
  if (EFI_HANDLE volume = FindUsbBootDevice(path)) return volume;
  const auto located = LocateDevice(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::kGuid, path);
  return located && located->remaining.empty() ? located->handle : nullptr;
}

// A read makes the driver notice a medium that was changed.
void TouchMedium(EFI_HANDLE volume) {
  auto* blocks = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(volume);
  auto block = blocks ? Buffer<>::Allocate(blocks->Media->BlockSize) : std::nullopt;
  if (block) blocks->ReadBlocks(blocks, blocks->Media->MediaId, 0, block->size(), block->data());
}

}  // namespace

Result<EFI_HANDLE> LoadBootImage(const DevicePath& path) {
  const DevicePath full_path = ExpandHardDriveDevicePath(path);
  auto image = LoadImage(full_path);
  if (!image && !Failed(CheckDriverHealth(full_path))) image = LoadImage(full_path);
  if (image) return image;
  EFI_HANDLE volume = FindBootVolume(full_path);
  if (!volume) return Error{EFI_NOT_FOUND};
  TouchMedium(volume);
  return LoadDefaultFile(volume);
}

}  // namespace parlen
