#include "virtual_board/flash_window.h"

#include <cstring>

#include "graphics/images/inflate.h"
#include "resources/file_guids.h"
#include "uefi/storage.h"

namespace parlen::virtual_board {
namespace {

constexpr size_t kFileAlignment = 8;
constexpr size_t kSectionAlignment = 4;
constexpr uint8_t kErased = 0xFF;
// The chipset decodes the top 16 MiB below 4 GiB to the flash; volumes begin on a 4 KiB boundary.
constexpr uint64_t kWindowEnd = 0x100000000;
constexpr uint64_t kWindowSize = 16 << 20;
constexpr uint64_t kVolumeAlignment = 4096;
// setup.fv may grow to 4 MiB; a larger length is damage.
constexpr uint32_t kLargestVolume = 16 << 20;

size_t AlignUp(size_t offset, size_t alignment) {
  return (offset + alignment - 1) & ~(alignment - 1);
}

std::optional<ByteView> FindSection(ByteView content, uint8_t type) {
  for (size_t at = 0; const auto header = Load<EFI_COMMON_SECTION_HEADER>(content, at);) {
    const size_t size = header->Size;
    if (size < sizeof *header || !Holds(content, at, size)) break;
    if (header->Type == type) return content.subspan(at + sizeof *header, size - sizeof *header);
    at = AlignUp(at + size, kSectionAlignment);
  }
  return std::nullopt;
}

// A volume whose header is whole and adds up, and whose length stays inside the window.
std::optional<ByteView> VolumeAt(uint64_t address) {
  const ByteView window(reinterpret_cast<const uint8_t*>(address), kWindowEnd - address);
  const auto header = Load<EFI_FIRMWARE_VOLUME_HEADER>(window);
  if (!header || std::memcmp(header->Signature, "_FVH", sizeof header->Signature) != 0 ||
      header->FvLength > window.size() || header->HeaderLength < sizeof *header ||
      header->HeaderLength > header->FvLength || header->HeaderLength % 2 != 0) {
    return std::nullopt;
  }
  uint16_t sum = 0;
  for (size_t at = 0; at < header->HeaderLength; at += 2) sum += *Load<uint16_t>(window, at);
  if (sum != 0) return std::nullopt;
  return window.first(header->FvLength);
}

// The raw section of the file `name`.
std::optional<ByteView> FindRawSection(ByteView volume, const EFI_GUID& name) {
  const auto header = Load<EFI_FIRMWARE_VOLUME_HEADER>(volume);
  if (!header || header->FvLength > volume.size()) return std::nullopt;
  volume = volume.first(header->FvLength);
  for (size_t at = AlignUp(header->HeaderLength, kFileAlignment);
       const auto file = Load<EFI_FFS_FILE_HEADER>(volume, at);) {
    const size_t size = file->Size;
    if (file->Type == kErased || size < sizeof *file || !Holds(volume, at, size)) break;
    if (file->Name == name)
      return FindSection(volume.subspan(at + sizeof *file, size - sizeof *file), EFI_SECTION_RAW);
    at = AlignUp(at + size, kFileAlignment);
  }
  return std::nullopt;
}

// A 32-bit length, then a zlib stream of that many bytes.
std::optional<Buffer<>> UnpackVolume(ByteView packed) {
  ByteReader in(packed);
  const auto length = in.Read<uint32_t>();
  if (!length || *length > kLargestVolume) return std::nullopt;
  auto inflater = Inflater::Open(in.Rest());
  auto volume = Buffer<>::AllocateUninitialized(*length);
  if (!inflater || !volume || !inflater->Read(volume->bytes()) || !inflater->IsAtEnd())
    return std::nullopt;
  return volume;
}

}  // namespace

std::optional<Buffer<>> ReadSetupVolumeFromFlash() {
  for (uint64_t address = kWindowEnd - kVolumeAlignment; address >= kWindowEnd - kWindowSize;
       address -= kVolumeAlignment) {
    const auto volume = VolumeAt(address);
    if (!volume) continue;
    if (const auto packed = FindRawSection(*volume, files::kSetupVolume))
      return UnpackVolume(*packed);
  }
  return std::nullopt;
}

}  // namespace parlen::virtual_board
