#include "tools/flash/flash_hobs.h"

#include <cstddef>

#include "platform/firmware.h"
#include "uefi/vendor/flash_hob.h"

namespace parlen {
namespace {

constexpr size_t kBootModeAt = offsetof(HandOffHob, boot_mode);
constexpr size_t kHobGuidAt = offsetof(FlashImageHob, name);
constexpr size_t kImageAddressAt = offsetof(FlashImageHob, image);
// The earlier phase's list lies in memory without a size; it is read no further than this.
constexpr size_t kLongestHobList = 16 << 20;

}  // namespace

std::optional<uint64_t> FindFlashImageHob(ByteView hobs) {
  const auto mode = Load<uint32_t>(hobs, kBootModeAt);
  const auto first_length = Load<uint16_t>(hobs, 2);
  if (!mode || (*mode != kBootModeFlashUpdate && *mode != kBootModeRecovery) || !first_length ||
      *first_length < sizeof(HobHeader)) {
    return std::nullopt;
  }
  for (size_t at = *first_length;;) {
    const auto type = Load<uint16_t>(hobs, at);
    const auto length = Load<uint16_t>(hobs, at + 2);
    if (!type || !length || *type == kEndOfHobListType || *length < sizeof(HobHeader))
      return std::nullopt;
    if (*type == kGuidExtensionHobType &&
        Load<EFI_GUID>(hobs, at + kHobGuidAt) == kFlashImageHobGuid) {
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
