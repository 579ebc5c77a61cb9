// The board's view of its storage ports, of another driver, and the disk power saver's services.
#pragma once

#include <string_view>

#include "uefi/storage.h"
#include "uefi/types.h"

namespace parlen {

inline constexpr uint8_t kNoPort = 0xF0;  // an AHCI port or IDE position that is not asked for

// One disk of the port service's list. The list and its entries are pool buffers of the caller.
struct [[gnu::packed]] PortInfoEntry {
  uint8_t bus;
  uint8_t device;
  uint8_t function;
  uint8_t ahci_port;     // kNoPort in IDE mode
  uint8_t ide_position;  // channel << 4 | device, kNoPort in AHCI mode
  uint8_t smart;         // a PortSmartState
  uint8_t link_speed;    // the SATA generation (1-3) that the port's link came up at; 0 unknown
  uint8_t reserved[5];
  ATA_IDENTIFY_DATA identity;  // the drive's answer to IDENTIFY (PACKET) DEVICE
  uint32_t packet;             // non-zero for a packet (optical) device, which has no size
  char model[41];              // ASCII, NUL-terminated
};
static_assert(offsetof(PortInfoEntry, identity) == 12 && offsetof(PortInfoEntry, packet) == 524);

// What the drive's self-monitoring said when the ports were collected.
enum PortSmartState : uint8_t { kSmartUnknown, kSmartGood, kSmartFailing, kSmartOff, kSmartAbsent };

struct PortInfoProtocol {
  static constexpr EFI_GUID kGuid = Guid("FE0DB1E7-D9E3-4311-9B0D-D7BEAECF30A9");

  // What the last collect found, kept by the service's user at setup start.
  uint32_t count;
  PortInfoEntry** list;
  EFI_STATUS(EFIAPI* Collect)(uint32_t* Count, PortInfoEntry*** List);
  // Success when a disk sits at that place.
  EFI_STATUS(EFIAPI* Match)
  (uint32_t Count, PortInfoEntry** List, uint8_t Bus, uint8_t Device, uint8_t Function,
   uint8_t AhciPort, uint8_t IdePosition, PortInfoEntry** Found);
  // Each text is a pool buffer of the caller, ASCII and NUL-terminated.
  EFI_STATUS(EFIAPI* GetModel)(PortInfoEntry* Entry, char** Model);
  EFI_STATUS(EFIAPI* GetSerialNumber)(PortInfoEntry* Entry, char** Serial);
  EFI_STATUS(EFIAPI* GetSize)(PortInfoEntry* Entry, char** Size);
  EFI_STATUS(EFIAPI* GetTransferMode)(PortInfoEntry* Entry, char** Mode);
  EFI_STATUS(EFIAPI* GetMaxSpeed)(PortInfoEntry* Entry, char** Speed);
  EFI_STATUS(EFIAPI* GetSmartStatus)(PortInfoEntry* Entry, char** Status);
};
static_assert(offsetof(PortInfoProtocol, list) == 8 && offsetof(PortInfoProtocol, Collect) == 16 &&
              offsetof(PortInfoProtocol, GetModel) == 32 &&
              offsetof(PortInfoProtocol, GetSmartStatus) == 72);

// Installed once the ports were collected at setup start.
inline constexpr EFI_GUID kDiskInfoReadyGuid = Guid("BFA55D7E-E5E4-494C-AB94-308F18AB8F1A");

// A disk that hangs behind the disk power switch.
struct [[gnu::packed]] IdlevaultDiskRecord {
  uint8_t bus;
  uint8_t device;
  uint8_t function;
  uint8_t ahci_port;
  uint16_t class_word;
  char connector[24];  // ASCII, NUL-terminated
  char model[41];      // ASCII, NUL-terminated
};
static_assert(sizeof(IdlevaultDiskRecord) == 71);

inline constexpr size_t kIdlevaultDisks = 2;

// The protocol's interface is the disk data block, shared with the driver of the feature.
struct [[gnu::packed]] IdlevaultDataBlock {
  static constexpr EFI_GUID kGuid = Guid("9EA4D5F5-4E78-4436-A8F7-F0B7B46C5EB8");

  uint8_t enable;
  IdlevaultDiskRecord disks[kIdlevaultDisks];
};
static_assert(sizeof(IdlevaultDataBlock) == 143);

// Installed here for the setup item of the feature's driver.
struct IdlevaultProtocol {
  static constexpr EFI_GUID kGuid = Guid("128BD4D5-D6CB-478A-8C7E-01CBFF848274");

  EFI_STATUS(EFIAPI* CheckPassword)(const char16_t* VariableName);
  EFI_STATUS(EFIAPI* DetectDisks)(uint8_t ShowMessage);
};

// CheckPassword compares the 16 bytes that a password of at most this many characters encodes to.
inline constexpr size_t kIdlevaultPasswordLength = 8;

inline constexpr EFI_GUID kIdlevaultReadyGuid = Guid("EB4ED41F-A367-49F6-95A3-16E67249F882");

// Under the board's variable GUID: the request for a detection at the next boot, and the disks
// that the last detection found behind the switch.
inline constexpr std::u16string_view kIdlevaultRequestName = u"IdlevaultInit";
inline constexpr std::u16string_view kIdlevaultDataName = u"IdlevaultData";

}  // namespace parlen
