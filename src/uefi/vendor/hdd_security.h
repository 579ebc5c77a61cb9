// The ATA security service, which the disk driver puts on every drive that has the feature.
#pragma once

#include <array>
#include <cstddef>

#include "uefi/types.h"

namespace parlen {

// Installed, without an interface, on a drive whose security service is ready.
inline constexpr EFI_GUID kHddSecurityInitProtocolGuid =
    Guid("AD77AE29-4C20-4FDD-8504-8176619B676A");
// Setup's answer on the same handle: the drive is in the table, and was asked for if it was locked.
inline constexpr EFI_GUID kHddSecurityTableReadyGuid = Guid("1FD29BE6-70D0-42A4-A6E7-E5D10E6AC376");

enum class HddPasswordType : uint16_t { kUser = 0, kMaster = 1 };

inline constexpr size_t kHddPasswordLength = 32;
// Upper-cased ASCII, filled up with zeros.
using HddPassword = std::array<char, kHddPasswordLength + 1>;

struct HddSecurityProtocol;

// Setup's record of one drive. The service reads these.
struct HddRecord {
  HddSecurityProtocol* service;
  void* names_package;
  uint16_t name;
  uint16_t short_name;
  bool locked;  // when the drive was found
  bool unlocked_as_master;
  bool prompted;
  HddPassword password;  // of the last unlock
};
static_assert(sizeof(HddRecord) == 56 && offsetof(HddRecord, password) == 23);

struct HddControllerName {
  const char* language;
  const char16_t* model;
};

// The disk driver's own record, which has one layout in IDE mode and another in the other modes.
struct HddDeviceRecord {
  uint8_t private_head[0x220];
  const HddControllerName* ide_mode_names;
  uint8_t private_rest[0x78];
  const HddControllerName* names;
};
static_assert(offsetof(HddDeviceRecord, names) == 0x2A0);

struct HddSecurityProtocol {
  static constexpr EFI_GUID kGuid = Guid("F4F63529-281E-4040-A313-C1D6766384BE");

  // Of GetStatus.
  static constexpr uint16_t kSupported = 0x01;
  static constexpr uint16_t kEnabled = 0x02;
  static constexpr uint16_t kLocked = 0x04;
  static constexpr uint16_t kFrozen = 0x08;
  // Of GetPasswordFlags.
  static constexpr uint32_t kMasterPasswordSet = 1u << 16;
  static constexpr uint32_t kUserPasswordSet = 1u << 17;

  EFI_STATUS(EFIAPI* GetStatus)(HddSecurityProtocol* self, uint16_t* status);
  EFI_STATUS(EFIAPI* SetPassword)(HddSecurityProtocol* self, HddPasswordType type,
                                  const char* password, uint16_t revision);
  EFI_STATUS(EFIAPI* Unlock)(HddSecurityProtocol* self, HddPasswordType type, const char* password);
  EFI_STATUS(EFIAPI* DisablePassword)(HddSecurityProtocol* self, HddPasswordType type,
                                      const char* password);
  // Freezes the drive's security until the next reset.
  EFI_STATUS(EFIAPI* Stop)(HddSecurityProtocol* self);
  void* unused_by_setup;
  EFI_STATUS(EFIAPI* GetPasswordFlags)(HddSecurityProtocol* self, uint32_t* flags);
  void* also_unused_by_setup;
  const HddDeviceRecord* device;
  bool ide_mode;
  // Setup fills these in.
  const uint16_t* hdd_count;
  HddRecord* const* hdd_table;
};
static_assert(offsetof(HddSecurityProtocol, device) == 0x40 &&
              offsetof(HddSecurityProtocol, hdd_count) == 0x50);

}  // namespace parlen
