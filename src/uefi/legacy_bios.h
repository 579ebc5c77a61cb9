// The compatibility support module: its table of boot devices, and the call that boots one.
#pragma once

#include "uefi/device_path.h"
#include "uefi/storage.h"

namespace parlen {

inline constexpr uint16_t BBS_FLOPPY = 0x01;
inline constexpr uint16_t BBS_HARDDISK = 0x02;
inline constexpr uint16_t BBS_CDROM = 0x03;
inline constexpr uint16_t BBS_PCMCIA = 0x04;
inline constexpr uint16_t BBS_USB = 0x05;
inline constexpr uint16_t BBS_EMBED_NETWORK = 0x06;
inline constexpr uint16_t BBS_BEV_DEVICE = 0x80;

inline constexpr uint16_t BBS_DO_NOT_BOOT_FROM = 0xFFFC;
inline constexpr uint16_t BBS_LOWEST_PRIORITY = 0xFFFD;
inline constexpr uint16_t BBS_UNPRIORITIZED_ENTRY = 0xFFFE;
inline constexpr uint16_t BBS_IGNORE_ENTRY = 0xFFFF;

inline constexpr uint8_t PCI_CLASS_MASS_STORAGE = 0x01;
inline constexpr uint8_t PCI_CLASS_MASS_STORAGE_IDE = 0x01;
inline constexpr uint8_t PCI_CLASS_MASS_STORAGE_RAID = 0x04;
inline constexpr uint8_t PCI_CLASS_MASS_STORAGE_AHCI = 0x06;
inline constexpr uint8_t PCI_CLASS_SERIAL = 0x0C;
inline constexpr uint8_t PCI_CLASS_SERIAL_USB = 0x03;

struct [[gnu::packed]] BBS_TABLE {
  uint16_t BootPriority;
  uint32_t Bus;
  uint32_t Device;
  uint32_t Function;
  uint8_t Class;
  uint8_t SubClass;
  uint16_t MfgStringOffset;
  uint16_t MfgStringSegment;
  uint16_t DeviceType;
  uint16_t StatusFlags;
  uint16_t BootHandlerOffset;
  uint16_t BootHandlerSegment;
  uint16_t DescStringOffset;
  uint16_t DescStringSegment;
  uint8_t InterruptHandlers[29];
  EFI_HANDLE DeviceHandle;  // The two vendor fields, IBV1 and IBV2.
};
static_assert(sizeof(BBS_TABLE) == 69 && offsetof(BBS_TABLE, DescStringOffset) == 28);

// One IDE channel.
struct [[gnu::packed]] HDD_INFO {
  uint16_t Status;
  uint32_t Bus;
  uint32_t Device;
  uint32_t Function;
  uint16_t CommandBaseAddress;
  uint16_t ControlBaseAddress;
  uint16_t BusMasterAddress;
  uint8_t HddIrq;
  ATA_IDENTIFY_DATA IdentifyDrive[2];
};
static_assert(sizeof(HDD_INFO) == 1045);

struct EFI_LEGACY_BIOS_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("DB9A1E3D-45CB-4ABB-853B-E5387FDB2E2D");

  void* RealModeAndOptionRomServices[4];
  EFI_STATUS(EFIAPI* LegacyBoot)(EFI_LEGACY_BIOS_PROTOCOL* This,
                                 const EFI_DEVICE_PATH_PROTOCOL* BootOption,
                                 uint32_t LoadOptionsSize, const void* LoadOptions);
  void* UpdateKeyboardLedStatus;
  EFI_STATUS(EFIAPI* GetBbsInfo)(EFI_LEGACY_BIOS_PROTOCOL* This, uint16_t* HddCount,
                                 HDD_INFO** HddInfo, uint16_t* BbsCount, BBS_TABLE** BbsTable);
};

}  // namespace parlen
