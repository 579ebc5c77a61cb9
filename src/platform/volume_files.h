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

// A raw section of the file, from the first volume that has it.
Result<VolumeSection> ReadRawFileFromFv(const EFI_GUID& file, size_t instance = 0);
// The file's freeform section of that sub-type. The bytes begin with the sub-type GUID.
Result<VolumeSection> ReadFreeformSection(const EFI_GUID& file, const EFI_GUID& subtype);
Result<VolumeSection> ReadFreeformSection(EFI_HANDLE volume, const EFI_GUID& file,
                                          const EFI_GUID& subtype);

}  // namespace parlen
