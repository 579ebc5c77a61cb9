// The LZ77-and-Huffman decoder for GUID-defined sections of firmware files.
#pragma once

#include <cstdint>

#include "platform/bytes.h"
#include "platform/result.h"
#include "uefi/types.h"

namespace parlen {

inline constexpr EFI_GUID kLzhSectionGuid = Guid("A31280AD-481E-41B6-95E8-127F4C984779");

struct LzhSectionInfo {
  uint32_t output_size = 0;
  uint16_t attributes = 0;
};
Result<LzhSectionInfo> GetLzhSectionInfo(ByteView section);
// `output` must hold the section's output size.
EFI_STATUS DecodeLzhSection(ByteView section, MutableByteView output);
// The same for bare compressed data with its header of two sizes.
EFI_STATUS LzhDecompress(ByteView compressed, MutableByteView output);

}  // namespace parlen
