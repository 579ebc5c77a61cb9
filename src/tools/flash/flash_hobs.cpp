#include "tools/flash/flash_hobs.h"

#include "platform/firmware.h"
#include "uefi/types.h"

namespace parlen {
namespace {

constexpr EFI_GUID kHobListGuid = Guid("7739F24C-93D7-11D4-9A3A-0090273FC14D");
constexpr EFI_GUID kFlashImageHobGuid = Guid("DAC3CB98-2295-412E-826D-FDEEA320CF31");
constexpr uint16_t kGuidExtension = 0x0004;
constexpr uint16_t kEndOfList = 0xFFFF;
constexpr size_t kHobHeaderSize = 8;
constexpr size_t kBootModeAt = 12;
constexpr size_t kHobGuidAt = 8;
constexpr size_t kImageAddressAt = 24;
// The earlier phase's list lies in memory without a size; it is read no further than this.
constexpr size_t kLongestHobList = 16 << 20;

}  // namespace

std::optional<uint64_t> FindFlashImageHob(ByteView hobs) {
  const auto mode = Load<uint32_t>(hobs, kBootModeAt);
  const auto first_length = Load<uint16_t>(hobs, 2);
  if (!mode || (*mode != kBootModeFlashUpdate && *mode != kBootModeRecovery) || !first_length ||
      *first_length < kHobHeaderSize) {
    return std::nullopt;
  }
  for (size_t at = *first_length;;) {
    const auto type = Load<uint16_t>(hobs, at);
    const auto length = Load<uint16_t>(hobs, at + 2);
    if (!type || !length || *type == kEndOfList || *length < kHobHeaderSize) return std::nullopt;
    if (*type == kGuidExtension && Load<EFI_GUID>(hobs, at + kHobGuidAt) == kFlashImageHobGuid) {
      return Load<uint64_t>(hobs, at + kImageAddressAt);
    }
    at += *length;
  }
}

std::optional<uint64_t> FindRecoveryImage() {
  const auto* list = static_cast<const uint8_t*>(GetConfigurationTable(kHobListGuid));
  if (!list) return std::nullopt;
  return FindFlashImageHob({list, kLongestHobList});
}

}  // namespace parlen
