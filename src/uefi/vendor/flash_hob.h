// How the earlier boot phase hands a firmware image to the flash boot steps: the boot mode of its
// HOB list asks for a flash or a recovery, and a GUID-extension HOB carries the image's address.
// When it has no image to recover with, it says so in a variable instead.
#pragma once

#include <string_view>

#include "uefi/types.h"

namespace parlen {

inline constexpr EFI_GUID kHobListGuid = Guid("7739F24C-93D7-11D4-9A3A-0090273FC14D");
inline constexpr EFI_GUID kFlashImageHobGuid = Guid("DAC3CB98-2295-412E-826D-FDEEA320CF31");
inline constexpr uint32_t kBootModeFlashUpdate = 0x20;
inline constexpr uint32_t kBootModeRecovery = 0x12;

inline constexpr uint16_t kHandOffHobType = 0x0001;
inline constexpr uint16_t kGuidExtensionHobType = 0x0004;
inline constexpr uint16_t kEndOfHobListType = 0xFFFF;

struct [[gnu::packed]] HobHeader {
  uint16_t type;
  uint16_t length;
  uint32_t reserved;
};
static_assert(sizeof(HobHeader) == 8);

// The first HOB of every list.
struct [[gnu::packed]] HandOffHob {
  HobHeader header;
  uint32_t version;
  uint32_t boot_mode;
  uint64_t memory[5];  // the earlier phase's memory, which the flash steps do not read
};
static_assert(sizeof(HandOffHob) == 56);

struct [[gnu::packed]] FlashImageHob {
  HobHeader header;
  EFI_GUID name;  // kFlashImageHobGuid
  uint64_t image;
};
static_assert(sizeof(FlashImageHob) == 32);

// A volatile variable of boot-service access, written for the boot in which chip A failed its
// check after a flash that did not end, and chip B held no good image to recover it from.
struct DamagedFirmwareVariable {
  static constexpr EFI_GUID kGuid = Guid("0455A5EB-BC56-4195-ADE5-20293102E527");
  static constexpr std::u16string_view kName = u"FirmwareDamaged";
  static constexpr uint8_t kNoBackup = 1;
};

}  // namespace parlen
