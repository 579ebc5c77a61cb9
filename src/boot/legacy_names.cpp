#include "boot/legacy_names.h"

#include <optional>
#include <string_view>

#include "platform/hardware.h"
#include "platform/hii_strings.h"
#include "platform/print.h"
#include "resources/string_ids.h"
#include "uefi/usb.h"

namespace parlen {
namespace {

constexpr size_t kMaxNameLength = 50;

template <typename... Arguments>
std::u16string Text(EFI_STRING_ID format, const Arguments&... arguments) {
  return UnicodeSPrint(GetOwnString(format), arguments...);
}

// A node that is too short reads as zeros.
template <typename Node>
Node Read(const DevicePathNode& node) {
  return node.As<Node>().value_or(Node{});
}

std::u16string DescribeAtapi(const ATAPI_DEVICE_PATH& node, const ATA_IDENTIFY_DATA* identify) {
  constexpr uint16_t kFirstTwoSataGenerations = 0x6;
  constexpr EFI_STRING_ID kPositions[] = {strings::kPrimaryMaster, strings::kPrimarySlave,
                                          strings::kSecondaryMaster, strings::kSecondarySlave};
  const size_t position = node.PrimarySecondary * 2 + node.SlaveMaster;
  const uint16_t capabilities = identify ? identify->SerialAtaCapabilities : 0;
  if (capabilities != UINT16_MAX && (capabilities & kFirstTwoSataGenerations))
    return Text(strings::kSataDrive, position);
  return position < std::size(kPositions) ? Text(kPositions[position]) : u"";
}

std::u16string DescribeUsbClass(uint8_t device_class) {
  if (device_class == USB_CLASS_PHYSICAL) return Text(strings::kUsbPhysicalDevice, device_class);
  if (device_class == USB_CLASS_MASS_STORAGE)
    return Text(strings::kUsbMassStorageDevice, device_class);
  return Text(strings::kUsbClassDevice, device_class);
}

std::u16string DescribeMacAddress(const MAC_ADDR_DEVICE_PATH& node) {
  const uint8_t* mac = node.MacAddress;
  return Text(strings::kMacAddress, AsciiSPrint("%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1],
                                                mac[2], mac[3], mac[4], mac[5]));
}

std::u16string DescribeMessagingNode(const DevicePathNode& node,
                                     const ATA_IDENTIFY_DATA* identify) {
  switch (node.subtype) {
    case MSG_ATAPI_DP:
      return DescribeAtapi(Read<ATAPI_DEVICE_PATH>(node), identify);
    case MSG_SCSI_DP:
      return Text(strings::kScsiDevice, Read<SCSI_DEVICE_PATH>(node).Pun,
                  Read<SCSI_DEVICE_PATH>(node).Lun);
    case MSG_FIBRECHANNEL_DP:
      return Text(strings::kFibreChannelDevice, Read<FIBRECHANNEL_DEVICE_PATH>(node).WWN,
                  Read<FIBRECHANNEL_DEVICE_PATH>(node).Lun);
    case MSG_1394_DP:
      return Text(strings::kIeee1394Device);
    case MSG_USB_DP:
      return Text(strings::kUsbPortDevice, Read<USB_DEVICE_PATH>(node).ParentPortNumber);
    case MSG_I2O_DP:
      return Text(strings::kI2oDevice, Read<I2O_DEVICE_PATH>(node).Tid);
    case MSG_INFINIBAND_DP:
      return Text(strings::kInfiniBandDevice, Read<INFINIBAND_DEVICE_PATH>(node).DeviceId);
    case MSG_VENDOR_DP:
      return Text(strings::kVendorSpecificDevice);
    case MSG_MAC_ADDR_DP:
      return DescribeMacAddress(Read<MAC_ADDR_DEVICE_PATH>(node));
    case MSG_IPv4_DP:
      return Text(strings::kIpv4Device, Read<IPv4_DEVICE_PATH>(node).LocalPort);
    case MSG_IPv6_DP:
      return Text(strings::kIpv6Device, Read<IPv6_DEVICE_PATH>(node).LocalPort);
    case MSG_UART_DP:
      return Text(strings::kUartDevice, Read<UART_DEVICE_PATH>(node).BaudRate);
    case MSG_USB_CLASS_DP:
      return DescribeUsbClass(Read<USB_CLASS_DEVICE_PATH>(node).DeviceClass);
    case MSG_DEVICE_LOGICAL_UNIT_DP:
      return Text(strings::kUsbLogicalDevice, Read<DEVICE_LOGICAL_UNIT_DEVICE_PATH>(node).Lun);
    case MSG_SATA_DP:
      return Text(strings::kSataPortDevice, Read<SATA_DEVICE_PATH>(node).HBAPortNumber);
    case MSG_ISCSI_DP:
      return Text(strings::kIscsiDevice, Read<ISCSI_DEVICE_PATH>(node).Lun);
    default:
      return {};
  }
}

std::u16string TypeName(uint16_t bbs_type) {
  switch (bbs_type) {
    case BBS_FLOPPY:
      return Text(strings::kBbsFloppy);
    case BBS_HARDDISK:
      return Text(strings::kBbsHardDisk);
    case BBS_CDROM:
      return Text(strings::kBbsCdRom);
    case BBS_USB:
      return Text(strings::kBbsUsb);
    case BBS_EMBED_NETWORK:
      return Text(strings::kBbsEmbeddedNetwork);
    case BBS_BEV_DEVICE:
      return Text(strings::kBbsBev);
    default:
      return {};
  }
}

std::u16string BbsDeviceNameFromHandle(const BBS_TABLE& entry, uint16_t bbs_index,
                                       std::span<const HDD_INFO> channels) {
  // Entry 0 is the floppy drive; the IDE drives follow, two a channel.
  const size_t drive = bbs_index - size_t{1};
  const ATA_IDENTIFY_DATA* identify =
      drive / 2 < channels.size() ? &channels[drive / 2].IdentifyDrive[drive % 2] : nullptr;
  const std::u16string device =
      DescribeDevicePath(DevicePath::OfHandle(entry.DeviceHandle).value_or(DevicePath()), identify);
  const std::u16string type = TypeName(entry.DeviceType);
  if (device.empty() && type.empty()) return UnicodeSPrint(u"BBS %d", bbs_index);
  return device + (device.empty() || type.empty() ? u"" : u" ") + type;
}

std::string ReadRealModeText(uint32_t address) {
  std::string text;
  while (text.size() < kMaxNameLength) {
    const uint8_t character = ReadMmio<uint8_t>(address + text.size());
    if (character == 0) break;
    text.push_back(static_cast<char>(character));
  }
  return text;
}

std::string_view ControllerPrefix(const BBS_TABLE& entry, std::string_view description) {
  if (entry.Class == PCI_CLASS_SERIAL && entry.SubClass == PCI_CLASS_SERIAL_USB) return "USB: ";
  if (entry.Class != PCI_CLASS_MASS_STORAGE) return {};
  const bool names_port = description.find(':', 2) == 2;    // "P0: ..."
  const bool names_bus = description.find("ATA:", 1) == 1;  // "SATA: ..."
  switch (entry.SubClass) {
    case PCI_CLASS_MASS_STORAGE_IDE:
      return names_bus ? "" : "IDE: ";
    case PCI_CLASS_MASS_STORAGE_RAID:
      return names_port ? "RAID " : "RAID: ";
    case PCI_CLASS_MASS_STORAGE_AHCI:
      return names_port ? "AHCI " : "AHCI: ";
    default:
      return {};
  }
}

// A mass-storage device on a connector that the board names: "SATA3_0:" and the description,
// without the controller's own port prefix ("P0:") when it has one.
std::optional<std::string> ConnectorName(const BBS_TABLE& entry, std::string_view description) {
  const auto lookup = LegacyNaming().connector_name;
  if (entry.Class != PCI_CLASS_MASS_STORAGE || !lookup || !entry.DeviceHandle) return std::nullopt;
  const char* connector = lookup(entry.DeviceHandle);
  if (!connector) return std::nullopt;
  std::string_view label = connector;
  label = label.substr(0, label.find_last_not_of(' ') + 1);
  constexpr size_t kPrefixReach = 11;
  const size_t colon = description.find(':');
  if (colon < kPrefixReach) description.remove_prefix(colon + 1);
  return std::string(label) + ':' + std::string(description);
}

}  // namespace

LegacyNamingHost& LegacyNaming() {
  static LegacyNamingHost host;
  return host;
}

std::u16string DescribeDevicePath(const DevicePath& path, const ATA_IDENTIFY_DATA* identify) {
  std::u16string description;
  for (const DevicePathNode& node : path.nodes()) {
    if (node.type != MESSAGING_DEVICE_PATH) continue;
    std::u16string text = DescribeMessagingNode(node, identify);
    if (!text.empty()) description = std::move(text);
  }
  return description;
}

std::u16string BuildLegacyDeviceName(const BBS_TABLE& entry, uint16_t bbs_index,
                                     std::span<const HDD_INFO> channels) {
  const uint32_t address = entry.DescStringSegment * 16 + entry.DescStringOffset;
  if (address == 0)
    return BbsDeviceNameFromHandle(entry, bbs_index, channels).substr(0, kMaxNameLength);
  const std::string description = ReadRealModeText(address);
  if (const auto named = ConnectorName(entry, description))
    return UnicodeSPrint(u"%a", *named).substr(0, kMaxNameLength);
  return UnicodeSPrint(u"%a%a", ControllerPrefix(entry, description), description)
      .substr(0, kMaxNameLength);
}

}  // namespace parlen
