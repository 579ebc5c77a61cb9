// Other drivers' records of the machine: the USB devices that the host driver found, and the
// processor's brand, clock and caches. Both are read as they stand.
#pragma once

#include <cstddef>

#include "uefi/types.h"

namespace parlen {

struct UsbDeviceRecord {
  static constexpr uint8_t kInUse = 0x02;
  static constexpr uint8_t kOnRootHub = 0x80;  // In ParentAddress.

  uint8_t Flags;
  uint8_t Reserved1[3];
  uint8_t Kind;  // 1 keyboard, 2 mouse, 3 hub, 4 mass storage, 5 security, 6 other.
  uint8_t Reserved5;
  uint16_t VendorId;
  uint8_t Reserved8[2];
  uint8_t Address;
  uint8_t Controller;
  uint8_t ParentAddress;  // With kOnRootHub for a device on the root hub.
  uint8_t Port;           // On the parent.
  uint8_t Reserved14[138];
  char Product[160];  // ASCII, NUL-terminated.
  uint8_t SubKind;    // For keyboards and mice, the kind that the board shows.
  uint8_t Reserved313[127];
};
static_assert(sizeof(UsbDeviceRecord) == 440);
static_assert(offsetof(UsbDeviceRecord, Product) == 152);
static_assert(offsetof(UsbDeviceRecord, SubKind) == 312);

struct UsbControllerEntry {
  uint8_t Number;
  uint8_t Reserved[33];
  uint16_t PciId;  // bus << 8 | device << 3 | function
};
static_assert(offsetof(UsbControllerEntry, PciId) == 34);

inline constexpr size_t kUsbDeviceRecords = 50;

struct UsbHostData {
  uint8_t Reserved[1552];
  UsbDeviceRecord Devices[kUsbDeviceRecords + 1];  // From 1; the first is not used.
  UsbControllerEntry** Controllers;
  uint8_t Reserved24000;
  uint8_t ControllerCount;
};
static_assert(offsetof(UsbHostData, Controllers) == 23992);
static_assert(offsetof(UsbHostData, ControllerCount) == 24001);

struct UsbHostInfoProtocol {
  static constexpr EFI_GUID kGuid = Guid("2AD8E2D2-2E91-4CD1-95F5-E78FE5EBE316");

  uint64_t Reserved;
  UsbHostData* Data;
};

struct CpuCacheEntry {
  uint8_t Valid;  // 0 ends the table.
  uint8_t Type;   // 3 is a unified cache.
  uint8_t Reserved2[2];
  uint32_t SizeKb;
  uint8_t Reserved8[4];
};
static_assert(sizeof(CpuCacheEntry) == 12);

struct CpuInfoRecord {
  uint8_t Reserved[16];
  const char* BrandString;
  uint8_t Reserved24[8];
  uint32_t ClockMhz;
  uint8_t Reserved36[12];
  const CpuCacheEntry* Caches;
};
static_assert(offsetof(CpuInfoRecord, ClockMhz) == 32 && offsetof(CpuInfoRecord, Caches) == 48);

struct CpuInfoProtocol {
  static constexpr EFI_GUID kGuid = Guid("F109F361-370C-4D9C-B1AB-7CA2D4C8B3FF");

  EFI_STATUS(EFIAPI* GetInfo)(CpuInfoProtocol* This, uint64_t Processor, CpuInfoRecord** Record);
};

}  // namespace parlen
