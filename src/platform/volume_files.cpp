#include "platform/volume_files.h"

#include "uefi/storage.h"

namespace parlen {
namespace {

Result<VolumeSection> ReadSection(EFI_HANDLE volume_handle, const EFI_GUID& file, uint8_t type,
                                  size_t instance) {
  auto* const volume = HandleProtocol<EFI_FIRMWARE_VOLUME2_PROTOCOL>(volume_handle);
  if (!volume) return Error{EFI_NOT_FOUND};
  void* data = nullptr;
  size_t size = 0;
  uint32_t authentication = 0;
  const EFI_STATUS status =
      volume->ReadSection(volume, &file, type, instance, &data, &size, &authentication);
  if (Failed(status)) return Error{status};
  return VolumeSection(PoolPtr<uint8_t>(static_cast<uint8_t*>(data)), size);
}

}  // namespace

Result<VolumeSection> ReadRawFileFromFv(const EFI_GUID& file, size_t instance) {
  for (const EFI_HANDLE volume : LocateHandles(EFI_FIRMWARE_VOLUME2_PROTOCOL::kGuid)) {
    auto section = ReadSection(volume, file, EFI_SECTION_RAW, instance);
    if (section || section.status() == EFI_BUFFER_TOO_SMALL) return section;
  }
  return Error{EFI_NOT_FOUND};
}

Result<VolumeSection> ReadFreeformSection(EFI_HANDLE volume, const EFI_GUID& file,
                                          const EFI_GUID& subtype) {
  for (size_t instance = 0;; ++instance) {
    auto section = ReadSection(volume, file, EFI_SECTION_FREEFORM_SUBTYPE_GUID, instance);
    if (!section || Load<EFI_GUID>(section->bytes()) == subtype) return section;
  }
}

Result<VolumeSection> ReadFreeformSection(const EFI_GUID& file, const EFI_GUID& subtype) {
  for (const EFI_HANDLE volume : LocateHandles(EFI_FIRMWARE_VOLUME2_PROTOCOL::kGuid)) {
    if (auto section = ReadFreeformSection(volume, file, subtype)) return section;
  }
  return Error{EFI_NOT_FOUND};
}

}  // namespace parlen
