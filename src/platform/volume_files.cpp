#include "platform/volume_files.h"

#include <algorithm>
#include <string_view>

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

// The storage file holds every ACPI table of the board; only its DSDT is ever wanted from it.
bool Considered(const EFI_GUID& file, const VolumeSection& section) {
  constexpr std::string_view kDsdt = "DSDT";
  if (file != kAcpiStorageFileGuid) return true;
  const ByteView bytes = section.bytes();
  return bytes.size() >= kDsdt.size() &&
         std::equal(kDsdt.begin(), kDsdt.end(), bytes.begin(),
                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

// Of the freeform sections when a sub-type is looked for, else of the raw ones, or where the file
// has no raw section at that place, of its PE32 images.
Result<VolumeSection> ReadNthSection(EFI_HANDLE volume, const EFI_GUID& file,
                                     const EFI_GUID* subtype, size_t instance) {
  if (subtype) return ReadSection(volume, file, EFI_SECTION_FREEFORM_SUBTYPE_GUID, instance);
  auto raw = ReadSection(volume, file, EFI_SECTION_RAW, instance);
  if (raw) return raw;
  return ReadSection(volume, file, EFI_SECTION_PE32, instance);
}

// The sections of one volume's file in turn, until one is taken; a failed read ends the volume.
Result<VolumeSection> FindSection(EFI_HANDLE volume, const EFI_GUID& file,
                                  const EFI_GUID* subtype) {
  for (size_t instance = 0;; ++instance) {
    auto section = ReadNthSection(volume, file, subtype, instance);
    if (!section) return section;
    if (!Considered(file, *section)) continue;
    if (!subtype || Load<EFI_GUID>(section->bytes()) == *subtype) return section;
  }
}

Result<VolumeSection> FindSectionInVolumes(const EFI_GUID& file, const EFI_GUID* subtype) {
  for (const EFI_HANDLE volume : LocateHandles(EFI_FIRMWARE_VOLUME2_PROTOCOL::kGuid)) {
    if (auto section = FindSection(volume, file, subtype)) return section;
  }
  return Error{EFI_NOT_FOUND};
}

}  // namespace

Result<VolumeSection> ReadRawFileFromFv(const EFI_GUID& file, size_t instance) {
  for (const EFI_HANDLE volume : LocateHandles(EFI_FIRMWARE_VOLUME2_PROTOCOL::kGuid)) {
    auto section = ReadSection(volume, file, EFI_SECTION_RAW, instance);
    if (section || section.status() == EFI_BUFFER_TOO_SMALL) return section;
  }
  return Error{EFI_NOT_FOUND};
}

Result<VolumeSection> ReadFileSection(const EFI_GUID& file) {
  return FindSectionInVolumes(file, nullptr);
}

Result<VolumeSection> ReadFreeformSection(EFI_HANDLE volume, const EFI_GUID& file,
                                          const EFI_GUID& subtype) {
  return FindSection(volume, file, &subtype);
}

Result<VolumeSection> ReadFreeformSection(const EFI_GUID& file, const EFI_GUID& subtype) {
  return FindSectionInVolumes(file, &subtype);
}

}  // namespace parlen
