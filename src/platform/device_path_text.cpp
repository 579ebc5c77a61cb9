#include "platform/device_path.h"
#include "platform/print.h"
#include "platform/text.h"

namespace parlen {
namespace {

// Nothing for a node without a text of its own, or too short for its kind.
using NodeText = std::optional<std::u16string>;

constexpr size_t kMaxTextLength = 511;
constexpr uint8_t kMarkedEndType = 0x80 | END_DEVICE_PATH_TYPE;
constexpr uint8_t kMbrSignature = 1;
constexpr uint8_t kGuidSignature = 2;

NodeText VendorText(const char16_t* kind, const DevicePathNode& node) {
  const auto vendor = node.As<VENDOR_DEVICE_PATH>();
  if (!vendor) return std::nullopt;
  return UnicodeSPrint(u"Ven%s(%g)\\", kind, vendor->Guid);
}

NodeText HardwareText(const DevicePathNode& node) {
  if (node.subtype == HW_VENDOR_DP) return VendorText(u"Hw", node);
  if (const auto pci = node.As<PCI_DEVICE_PATH>(); pci && node.subtype == HW_PCI_DP) {
    return UnicodeSPrint(u"PCI(%X|%X)\\", pci->Device, pci->Function);
  }
  if (node.subtype == HW_PCCARD_DP && !node.payload().empty()) {
    return UnicodeSPrint(u"Pccard(Socket %x)\\", node.payload().front());
  }
  return std::nullopt;
}

NodeText MessagingText(const DevicePathNode& node) {
  if (node.subtype == MSG_VENDOR_DP) return VendorText(u"Msg", node);
  if (const auto ata = node.As<ATAPI_DEVICE_PATH>(); ata && node.subtype == MSG_ATAPI_DP) {
    return UnicodeSPrint(u"ATA(%s,%s)\\", ata->PrimarySecondary ? u"Sec" : u"Pri",
                         ata->SlaveMaster ? u"Sl" : u"Ma");
  }
  if (const auto scsi = node.As<SCSI_DEVICE_PATH>(); scsi && node.subtype == MSG_SCSI_DP) {
    return UnicodeSPrint(u"SCSI(%x,%x)\\", scsi->Pun, scsi->Lun);
  }
  if (const auto usb = node.As<USB_DEVICE_PATH>(); usb && node.subtype == MSG_USB_DP) {
    return UnicodeSPrint(u"USB(%x,%x)\\", usb->ParentPortNumber, usb->InterfaceNumber);
  }
  return std::nullopt;
}

std::u16string PartitionText(const HARDDRIVE_DEVICE_PATH& partition) {
  const uint32_t number = partition.PartitionNumber;
  switch (partition.SignatureType) {
    case kMbrSignature:
      return UnicodeSPrint(u"HD(Part%d,Sig%08X)", number, *Load<uint32_t>(partition.Signature));
    case kGuidSignature:
      return UnicodeSPrint(u"HD(Part%d,Sig%g)", number, *Load<EFI_GUID>(partition.Signature));
    default:
      return UnicodeSPrint(u"HD(Part%d,MBRType=%02x,SigType=%02x)", number, partition.MBRType,
                           partition.SignatureType);
  }
}

NodeText MediaText(const DevicePathNode& node) {
  if (node.subtype == MEDIA_VENDOR_DP) return VendorText(u"Media", node);
  if (node.subtype == MEDIA_FILEPATH_DP) return TextFromBytes(node.payload());
  if (const auto cd = node.As<CDROM_DEVICE_PATH>(); cd && node.subtype == MEDIA_CDROM_DP) {
    return UnicodeSPrint(u"CDROM(Entry%x)\\", cd->BootEntry);
  }
  const auto partition = node.As<HARDDRIVE_DEVICE_PATH>();
  if (partition && node.subtype == MEDIA_HARDDRIVE_DP) return PartitionText(*partition);
  return std::nullopt;
}

NodeText TextOf(const DevicePathNode& node) {
  switch (node.type) {
    case HARDWARE_DEVICE_PATH:
      return HardwareText(node);
    case MESSAGING_DEVICE_PATH:
      return MessagingText(node);
    case MEDIA_DEVICE_PATH:
      return MediaText(node);
    case ACPI_DEVICE_PATH:
    case END_DEVICE_PATH_TYPE:
      return u"";
    case kMarkedEndType:
      return u"|";
    default:
      return std::nullopt;
  }
}

}  // namespace

std::u16string FormatDevicePath(const DevicePath& path) {
  std::u16string text;
  for (const DevicePathNode& node : path.nodes()) {
    const NodeText known = TextOf(node);
    text +=
        known ? *known : UnicodeSPrint(u"DevicePath(Type %x, SubType %x)", node.type, node.subtype);
    if (node.Is(kMarkedEndType, END_ENTIRE_DEVICE_PATH_SUBTYPE)) break;
  }
  return text.substr(0, kMaxTextLength);
}

}  // namespace parlen
