// The running firmware's identity, published by the board. A firmware image carries a copy of the
// same layout from `signature` on, which is how an image is matched with the board it is for.
#pragma once

#include "uefi/types.h"

namespace parlen {

// The part of the record that an image repeats, from byte 1 of the record on.
struct FirmwareIdentity {
  uint8_t signature[8];
  uint8_t reserved0[2];
  char model[32];  // ASCII, zero-padded
  uint8_t version_prefix;
  uint8_t major;
  uint8_t minor;
  uint8_t suffix;  // below '1' when there is none
  // A number in three parts, shown as "%d.%d.%d": a u16 (unaligned) and two bytes.
  uint8_t release[4];
  uint8_t reserved1[5];
  uint8_t minimum_major;  // the version that the running firmware must at least have
  uint8_t minimum_minor;
};
static_assert(sizeof(FirmwareIdentity) == 57);

struct FirmwareIdRecord {
  static constexpr EFI_GUID kGuid = Guid("3A71B245-DDAF-4E03-A9FC-D98F6F83289D");

  uint8_t reserved0;
  FirmwareIdentity identity;
  uint8_t reserved1[14];
  const char* board_name;        // ASCII, NUL-terminated
  const char* firmware_version;  // ASCII, NUL-terminated
};
static_assert(offsetof(FirmwareIdRecord, identity.model) == 11);
static_assert(offsetof(FirmwareIdRecord, identity.major) == 44);
static_assert(offsetof(FirmwareIdRecord, identity.release) == 47);
static_assert(offsetof(FirmwareIdRecord, identity.minimum_major) == 56);
static_assert(offsetof(FirmwareIdRecord, board_name) == 72);
static_assert(sizeof(FirmwareIdRecord) == 88);

}  // namespace parlen
