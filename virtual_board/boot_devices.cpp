#include "virtual_board/boot_devices.h"

#include <algorithm>

#include "platform/ata_identity.h"
#include "platform/print.h"
#include "platform/usb_device.h"
#include "uefi/services.h"
#include "uefi/storage.h"
#include "virtual_board/legacy_bios.h"

namespace parlen::virtual_board {
namespace {

constexpr EFI_GUID kShellFile = Guid("7C04A583-9E3E-4F1C-AD65-E05268D0B4D1");

std::u16string UsbProduct(const DevicePath& path) {
  const auto usb = UsbDevice::OnPath(path);
  return usb ? usb->ReadString(usb->descriptor().StrProduct, USB_US_LANG_ID) : u"";
}

std::u16string AtaModel(const DevicePath& path) {
  const auto identity = IdentifyAtaDriveOnPath(path);
  if (!identity) return {};
  std::u16string model;
  for (const char character : AtaText(identity->ModelName))
    model.push_back(std::max(character, ' '));
  return model.erase(model.find_last_not_of(u' ') + 1);
}

bool HoldsLoader(EFI_HANDLE volume) {
  auto* file_system = HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(volume);
  EFI_FILE_PROTOCOL* root = nullptr;
  EFI_FILE_PROTOCOL* loader = nullptr;
  if (!file_system || Failed(file_system->OpenVolume(file_system, &root))) return false;
  const bool found =
      !Failed(root->Open(root, &loader, EFI_REMOVABLE_MEDIA_FILE_NAME, EFI_FILE_MODE_READ, 0));
  if (found) loader->Close(loader);
  root->Close(root);
  return found;
}

// From the partition's node on, as an operating system writes it: the option then survives a move
// of the disk to another port.
DevicePath ShortForm(const DevicePath& path) {
  DevicePath short_form;
  for (const DevicePathNode& node : path.nodes()) {
    if (!short_form.empty() || node.Is(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP)) {
      short_form = AppendDevicePathNode(short_form, node);
    }
  }
  return short_form.empty() ? path : short_form;
}

void AddDisks(std::vector<BootDevice>& devices) {
  std::vector<DevicePath> loaders;
  for (EFI_HANDLE volume : LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::kGuid)) {
    if (!HoldsLoader(volume)) continue;
    loaders.push_back(BuildFileDevicePath(volume, EFI_REMOVABLE_MEDIA_FILE_NAME));
  }
  for (const DevicePath& loader : loaders) {
    // Copies of one disk image share their signature.
    const DevicePath short_form = ShortForm(loader);
    const bool unique = std::count_if(loaders.begin(), loaders.end(), [&](const DevicePath& other) {
                          return ShortForm(other) == short_form;
                        }) == 1;
    devices.push_back({DescribeDrive(loader), unique ? short_form : loader, true});
  }
}

void AddShell(std::vector<BootDevice>& devices) {
  for (EFI_HANDLE handle : LocateHandles(EFI_FIRMWARE_VOLUME2_PROTOCOL::kGuid)) {
    auto* volume = HandleProtocol<EFI_FIRMWARE_VOLUME2_PROTOCOL>(handle);
    const auto path = DevicePath::OfHandle(handle);
    size_t size = 0;
    uint8_t type = 0;
    uint32_t attributes = 0;
    uint32_t authentication = 0;
    if (!volume || !path ||
        Failed(volume->ReadFile(volume, &kShellFile, nullptr, &size, &type, &attributes,
                                &authentication))) {
      continue;
    }
    devices.push_back(
        {u"UEFI Shell", AppendDevicePathNode(*path, MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP,
                                             BytesOf(kShellFile))});
    return;
  }
}

void AddNetwork(std::vector<BootDevice>& devices) {
  int cards = 0;
  for (EFI_HANDLE handle : LocateHandles(EFI_LOAD_FILE_PROTOCOL::kGuid)) {
    const auto path = DevicePath::OfHandle(handle);
    if (!path || path->empty() || !path->nodes().back().Is(MESSAGING_DEVICE_PATH, MSG_IPv4_DP)) {
      continue;
    }
    devices.push_back({UnicodeSPrint(u"Network %d (PXE)", ++cards), *path});
  }
}

}  // namespace

std::vector<BootDevice> FindBootDevices(const Setup& setup) {
  std::vector<BootDevice> devices;
  AddDisks(devices);
  for (BootDevice& group : LegacyBootDevices()) devices.push_back(std::move(group));
  if (setup.shell_boot) AddShell(devices);
  if (setup.network_boot) AddNetwork(devices);
  return devices;
}

std::u16string DriveModel(const DevicePath& path) {
  std::u16string model = UsbProduct(path);
  if (model.empty()) model = AtaModel(path);
  return model.empty() ? u"Disk" : model;
}

std::u16string DescribeDrive(const DevicePath& path) {
  std::u16string port;
  for (const DevicePathNode& node : path.nodes()) {
    if (node.Is(MESSAGING_DEVICE_PATH, MSG_USB_DP)) {
      port = UnicodeSPrint(u"USB %d: ",
                           node.As<USB_DEVICE_PATH>().value_or(USB_DEVICE_PATH{}).ParentPortNumber);
    } else if (node.Is(MESSAGING_DEVICE_PATH, MSG_SATA_DP)) {
      port = UnicodeSPrint(u"SATA %d: ",
                           node.As<SATA_DEVICE_PATH>().value_or(SATA_DEVICE_PATH{}).HBAPortNumber);
    }
  }
  return port + DriveModel(path);
}

}  // namespace parlen::virtual_board
