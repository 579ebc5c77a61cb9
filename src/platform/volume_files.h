// Files of the firmware volumes.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/bytes.h"
#include "platform/result.h"
#include "uefi/services.h"
#include "uefi/types.h"

namespace parlen {

// The contents of one section, in the pool buffer that the volume allocated.
class VolumeSection {
 public:
  VolumeSection(PoolPtr<uint8_t> data, size_t size) : data_(std::move(data)), size_(size) {}
  ByteView bytes() const { return {data_.get(), size_}; }

 private:
  PoolPtr<uint8_t> data_;
  size_t size_;
};

// The ACPI tables' storage file, of which only the DSDT is ever read by the sections below.
inline constexpr EFI_GUID kAcpiStorageFileGuid = Guid("7E374E25-8E01-4FEE-87F2-390C23C606CD");

// A raw section of the file, from the first volume that has it.
Result<VolumeSection> ReadRawFileFromFv(const EFI_GUID& file, size_t instance = 0);
// The first section of the file, from the first volume that has one: raw, or a PE32 image where
// that volume's file has no raw section at that place.
Result<VolumeSection> ReadFileSection(const EFI_GUID& file);
// The file's freeform section of that sub-type. The bytes begin with the sub-type GUID.
Result<VolumeSection> ReadFreeformSection(const EFI_GUID& file, const EFI_GUID& subtype);
Result<VolumeSection> ReadFreeformSection(EFI_HANDLE volume, const EFI_GUID& file,
                                          const EFI_GUID& subtype);

}  // namespace parlen
