// The LZ77-and-Huffman decoder for GUID-defined sections of firmware files.
#pragma once

#include <cstdint>

#include "platform/bytes.h"
#include "platform/result.h"
#include "uefi/types.h"

namespace parlen {

inline constexpr EFI_GUID kLzhSectionGuid = {
    0xA31280AD, 0x481E, 0x41B6, {0x95, 0xE8, 0x12, 0x7F, 0x4C, 0x98, 0x47, 0x79}};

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
