#include "platform/ata_identity.h"

#include "uefi/services.h"

namespace parlen {

std::optional<ATA_IDENTIFY_DATA> IdentifyAtaDrive(EFI_HANDLE drive) {
  auto* info = HandleProtocol<EFI_DISK_INFO_PROTOCOL>(drive);
  ATA_IDENTIFY_DATA identity{};
  uint32_t size = sizeof identity;
  if (!info || Failed(info->Identify(info, &identity, &size))) return std::nullopt;
  return identity;
}

std::optional<ATA_IDENTIFY_DATA> IdentifyAtaDriveOnPath(const DevicePath& path) {
  const auto drive = LocateDevice(EFI_DISK_INFO_PROTOCOL::kGuid, path);
  return drive ? IdentifyAtaDrive(drive->handle) : std::nullopt;
}

uint64_t AtaCapacity(const ATA_IDENTIFY_DATA& identity) {
  const auto word = [&](size_t index) {
    return reinterpret_cast<const uint16_t*>(&identity)[index];
  };
  constexpr uint16_t kNotAta = 0x8000;
  if (word(0) & kNotAta) return 0;
  uint64_t sectors = word(60) | uint32_t{word(61)} << 16;
  uint64_t sector_size = 512;
  if (word(83) & (1u << 10)) {
    sectors = word(100) | uint64_t{word(101)} << 16 | uint64_t{word(102)} << 32 |
              uint64_t{word(103)} << 48;
    const uint16_t sizes = word(106);
    if ((sizes & 0xD000) == 0x5000)
      sector_size = 2 * uint64_t(word(117) | uint32_t{word(118)} << 16);
  }
  return sectors * sector_size;
}

std::string AtaText(std::span<const char> field) {
  std::string text;
  for (size_t i = 0; (i | 1) < field.size() && field[i ^ 1] != 0; ++i) text.push_back(field[i ^ 1]);
  return text;
}

}  // namespace parlen
