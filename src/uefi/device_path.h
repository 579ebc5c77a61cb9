// Device-path nodes and the protocols that carry and print them.
#pragma once

#include "uefi/types.h"

namespace parlen {

struct [[gnu::packed]] EFI_DEVICE_PATH_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("09576E91-6D3F-11D2-8E39-00A0C969723B");

  uint8_t Type;
  uint8_t SubType;
  uint16_t Length;
};
static_assert(sizeof(EFI_DEVICE_PATH_PROTOCOL) == 4);

inline constexpr uint8_t HARDWARE_DEVICE_PATH = 1;
inline constexpr uint8_t HW_PCI_DP = 1;
inline constexpr uint8_t HW_PCCARD_DP = 2;
inline constexpr uint8_t HW_MEMMAP_DP = 3;
inline constexpr uint8_t HW_VENDOR_DP = 4;
inline constexpr uint8_t HW_CONTROLLER_DP = 5;

inline constexpr uint8_t ACPI_DEVICE_PATH = 2;
inline constexpr uint8_t ACPI_DP = 1;
inline constexpr uint8_t ACPI_EXTENDED_DP = 2;
inline constexpr uint8_t ACPI_ADR_DP = 3;

inline constexpr uint8_t MESSAGING_DEVICE_PATH = 3;
inline constexpr uint8_t MSG_ATAPI_DP = 1;
inline constexpr uint8_t MSG_SCSI_DP = 2;
inline constexpr uint8_t MSG_FIBRECHANNEL_DP = 3;
inline constexpr uint8_t MSG_1394_DP = 4;
inline constexpr uint8_t MSG_USB_DP = 5;
inline constexpr uint8_t MSG_I2O_DP = 6;
inline constexpr uint8_t MSG_INFINIBAND_DP = 9;
inline constexpr uint8_t MSG_VENDOR_DP = 10;
inline constexpr uint8_t MSG_MAC_ADDR_DP = 11;
inline constexpr uint8_t MSG_IPv4_DP = 12;
inline constexpr uint8_t MSG_IPv6_DP = 13;
inline constexpr uint8_t MSG_UART_DP = 14;
inline constexpr uint8_t MSG_USB_CLASS_DP = 15;
inline constexpr uint8_t MSG_USB_WWID_DP = 16;
inline constexpr uint8_t MSG_DEVICE_LOGICAL_UNIT_DP = 17;
inline constexpr uint8_t MSG_SATA_DP = 18;
inline constexpr uint8_t MSG_ISCSI_DP = 19;
inline constexpr uint8_t MSG_VLAN_DP = 20;
inline constexpr uint8_t MSG_NVME_NAMESPACE_DP = 23;
inline constexpr uint8_t MSG_URI_DP = 24;

inline constexpr uint8_t MEDIA_DEVICE_PATH = 4;
inline constexpr uint8_t MEDIA_HARDDRIVE_DP = 1;
inline constexpr uint8_t MEDIA_CDROM_DP = 2;
inline constexpr uint8_t MEDIA_VENDOR_DP = 3;
inline constexpr uint8_t MEDIA_FILEPATH_DP = 4;
inline constexpr uint8_t MEDIA_PROTOCOL_DP = 5;
inline constexpr uint8_t MEDIA_PIWG_FW_FILE_DP = 6;
inline constexpr uint8_t MEDIA_PIWG_FW_VOL_DP = 7;

inline constexpr uint8_t BBS_DEVICE_PATH = 5;
inline constexpr uint8_t BBS_BBS_DP = 1;

inline constexpr uint8_t END_DEVICE_PATH_TYPE = 0x7F;
inline constexpr uint8_t END_INSTANCE_DEVICE_PATH_SUBTYPE = 0x01;
inline constexpr uint8_t END_ENTIRE_DEVICE_PATH_SUBTYPE = 0xFF;

struct [[gnu::packed]] PCI_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Function;
  uint8_t Device;
};
static_assert(sizeof(PCI_DEVICE_PATH) == 6);

struct [[gnu::packed]] VENDOR_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  EFI_GUID Guid;
};
static_assert(sizeof(VENDOR_DEVICE_PATH) == 20);

struct [[gnu::packed]] ACPI_HID_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint32_t HID;
  uint32_t UID;
};
static_assert(sizeof(ACPI_HID_DEVICE_PATH) == 12);

struct [[gnu::packed]] ATAPI_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t PrimarySecondary;
  uint8_t SlaveMaster;
  uint16_t Lun;
};
static_assert(sizeof(ATAPI_DEVICE_PATH) == 8);

struct [[gnu::packed]] SCSI_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint16_t Pun;
  uint16_t Lun;
};
static_assert(sizeof(SCSI_DEVICE_PATH) == 8);

struct [[gnu::packed]] FIBRECHANNEL_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint32_t Reserved;
  uint64_t WWN;
  uint64_t Lun;
};
static_assert(sizeof(FIBRECHANNEL_DEVICE_PATH) == 24);

struct [[gnu::packed]] USB_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t ParentPortNumber;
  uint8_t InterfaceNumber;
};
static_assert(sizeof(USB_DEVICE_PATH) == 6);

struct [[gnu::packed]] I2O_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint32_t Tid;
};
static_assert(sizeof(I2O_DEVICE_PATH) == 8);

struct [[gnu::packed]] INFINIBAND_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint32_t ResourceFlags;
  uint8_t PortGid[16];
  uint64_t ServiceId;
  uint64_t TargetPortId;
  uint64_t DeviceId;
};
static_assert(sizeof(INFINIBAND_DEVICE_PATH) == 48);

struct [[gnu::packed]] MAC_ADDR_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t MacAddress[32];
  uint8_t IfType;
};
static_assert(sizeof(MAC_ADDR_DEVICE_PATH) == 37);

// The two address nodes as far as every revision of the standard has them.
struct [[gnu::packed]] IPv4_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t LocalIpAddress[4];
  uint8_t RemoteIpAddress[4];
  uint16_t LocalPort;
  uint16_t RemotePort;
  uint16_t Protocol;
  uint8_t StaticIpAddress;
};
static_assert(sizeof(IPv4_DEVICE_PATH) == 19);

struct [[gnu::packed]] IPv6_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t LocalIpAddress[16];
  uint8_t RemoteIpAddress[16];
  uint16_t LocalPort;
  uint16_t RemotePort;
  uint16_t Protocol;
  uint8_t IpAddressOrigin;
};
static_assert(sizeof(IPv6_DEVICE_PATH) == 43);

struct [[gnu::packed]] UART_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint32_t Reserved;
  uint64_t BaudRate;
  uint8_t DataBits;
  uint8_t Parity;
  uint8_t StopBits;
};
static_assert(sizeof(UART_DEVICE_PATH) == 19);

struct [[gnu::packed]] USB_CLASS_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint16_t VendorId;
  uint16_t ProductId;
  uint8_t DeviceClass;
  uint8_t DeviceSubClass;
  uint8_t DeviceProtocol;
};
static_assert(sizeof(USB_CLASS_DEVICE_PATH) == 11);

// The serial number follows, in UCS-2.
struct [[gnu::packed]] USB_WWID_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint16_t InterfaceNumber;
  uint16_t VendorId;
  uint16_t ProductId;
};
static_assert(sizeof(USB_WWID_DEVICE_PATH) == 10);

struct [[gnu::packed]] DEVICE_LOGICAL_UNIT_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Lun;
};
static_assert(sizeof(DEVICE_LOGICAL_UNIT_DEVICE_PATH) == 5);

struct [[gnu::packed]] SATA_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint16_t HBAPortNumber;
  uint16_t PortMultiplierPortNumber;
  uint16_t Lun;
};
static_assert(sizeof(SATA_DEVICE_PATH) == 10);

struct [[gnu::packed]] ISCSI_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint16_t NetworkProtocol;
  uint16_t LoginOption;
  uint64_t Lun;
  uint16_t TargetPortalGroupTag;
};
static_assert(sizeof(ISCSI_DEVICE_PATH) == 18);

struct [[gnu::packed]] HARDDRIVE_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint32_t PartitionNumber;
  uint64_t PartitionStart;
  uint64_t PartitionSize;
  uint8_t Signature[16];
  uint8_t MBRType;
  uint8_t SignatureType;
};
static_assert(sizeof(HARDDRIVE_DEVICE_PATH) == 42);

struct [[gnu::packed]] CDROM_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint32_t BootEntry;
  uint64_t PartitionStart;
  uint64_t PartitionSize;
};
static_assert(sizeof(CDROM_DEVICE_PATH) == 24);

struct [[gnu::packed]] MEDIA_FW_VOL_FILEPATH_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  EFI_GUID FvFileName;
};
static_assert(sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH) == 20);

// An ASCII description follows.
struct [[gnu::packed]] BBS_BBS_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint16_t DeviceType;
  uint16_t StatusFlag;
};
static_assert(sizeof(BBS_BBS_DEVICE_PATH) == 8);

struct EFI_DEVICE_PATH_TO_TEXT_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("8B843E20-8132-4852-90CC-551A4E4A7F1C");

  char16_t*(EFIAPI* ConvertDeviceNodeToText)(const EFI_DEVICE_PATH_PROTOCOL* DeviceNode,
                                             bool DisplayOnly, bool AllowShortcuts);
  char16_t*(EFIAPI* ConvertDevicePathToText)(const EFI_DEVICE_PATH_PROTOCOL* DevicePath,
                                             bool DisplayOnly, bool AllowShortcuts);
};

}  // namespace parlen
