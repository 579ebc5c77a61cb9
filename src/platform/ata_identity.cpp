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

std::string AtaText(std::span<const char> field) {
  std::string text;
  for (size_t i = 0; (i | 1) < field.size() && field[i ^ 1] != 0; ++i) text.push_back(field[i ^ 1]);
  return text;
}

}  // namespace parlen
