#include "tools/flash/image_checks.h"

#include <algorithm>
#include <cstring>

#include "board/flash_support.h"
#include "platform/hardware.h"
#include "platform/print.h"
#include "uefi/services.h"
#include "uefi/vendor/firmware_id.h"

namespace parlen {
namespace {

// The identity copy is looked for in the top 2 MiB, from its highest place down.
constexpr size_t kHighestCopy = 0xFFFFC0;
constexpr size_t kLowestCopy = 0xE00001;
constexpr uint32_t kAnyVersionProcessor = 0x306F0;
constexpr uint32_t kSteppingMask = 0xF;
constexpr uint32_t kLowestVersion = 0x030000;
constexpr uint8_t kFirstSuffix = 0x31;

bool ValidTrailer(const RomFileTrailer& trailer) {
  const ByteView bytes = BytesOf(trailer);
  uint8_t sum = 0;
  for (const uint8_t byte : bytes.first(bytes.size() - 1)) sum += byte;
  return std::memcmp(trailer.tag, RomFileTrailer::kTag, sizeof(trailer.tag)) == 0 &&
         trailer.blank == ' ' && sum == trailer.sum;
}

// The highest place of the signature in the range, or nothing. Offsets are from the image's top.
std::optional<size_t> FindSignatureDownwards(ByteView top, ByteView signature) {
  const uint8_t first = signature[0];
  for (size_t offset = kHighestCopy + 1 - kImageTopOffset;
       offset-- > kLowestCopy - kImageTopOffset;) {
    if (top[offset] == first &&
        std::memcmp(top.data() + offset, signature.data(), signature.size()) == 0) {
      return offset;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<ByteView> StripImageTrailer(ByteView file) {
  if (file.size() == kFirmwareImageSize) return file;
  if (file.size() < kFirmwareImageSize) return std::nullopt;
  const auto trailer = Load<RomFileTrailer>(file, file.size() - sizeof(RomFileTrailer));
  const auto start = trailer ? ImageStartFromTrailer(*trailer, file.size()) : std::nullopt;
  if (!start) return std::nullopt;
  return file.subspan(*start, file.size() - sizeof(RomFileTrailer) - *start);
}

std::optional<uint64_t> ImageStartFromTrailer(const RomFileTrailer& trailer, uint64_t file_size) {
  if (!ValidTrailer(trailer) || file_size < sizeof(RomFileTrailer) ||
      trailer.prefix_length > file_size - sizeof(RomFileTrailer)) {
    return std::nullopt;
  }
  return trailer.prefix_length;
}

std::optional<ByteView> SkipCapsuleHeader(ByteView image) {
  const auto guid = Load<EFI_GUID>(image);
  if (!guid || *guid != kCapsuleHeaderGuid) return image;
  const auto offset = Load<uint16_t>(image, kCapsuleImageOffset);
  if (!offset || *offset > image.size()) return std::nullopt;
  return image.subspan(*offset);
}

Result<ImageVersion> ReadImageVersion(ByteView image) {
  if (image.size() < kFirmwareImageSize) {
    if (!LocateProtocol<FirmwareIdRecord>()) return Error{EFI_PROTOCOL_ERROR};
    return Error{EFI_NOT_FOUND};
  }
  return ReadImageTopVersion(image.subspan(kImageTopOffset, kFirmwareImageSize - kImageTopOffset));
}

Result<ImageVersion> ReadImageTopVersion(ByteView top) {
  const auto* running = LocateProtocol<FirmwareIdRecord>();
  if (!running) return Error{EFI_PROTOCOL_ERROR};
  if (top.size() < kFirmwareImageSize - kImageTopOffset) return Error{EFI_NOT_FOUND};
  const FirmwareIdentity& ours = running->identity;
  const auto at = FindSignatureDownwards(top, BytesOf(ours.signature));
  if (!at) return Error{EFI_NOT_FOUND};
  const auto copy = Load<FirmwareIdentity>(top, *at);
  if (!copy || std::memcmp(copy->model, ours.model, sizeof(ours.model)) != 0) {
    return Error{EFI_NOT_FOUND};
  }
  const uint32_t version = (uint32_t{copy->version_prefix} << 24 | uint32_t{copy->major} << 16 |
                            uint32_t{copy->minor} << 8) +
                           static_cast<uint32_t>(static_cast<int8_t>(copy->suffix));
  return ImageVersion{version,
                      uint32_t{copy->minimum_major} << 16 | uint32_t{copy->minimum_minor} << 8};
}

uint32_t ProcessorMinimumVersion() {
  const uint32_t signature = ReadCpuid(1).eax & ~kSteppingMask;
  return signature == kAnyVersionProcessor ? 0 : kLowestVersion;
}

ImageVerdict CheckImageCompatibility(ByteView image, uint32_t* version) {
  const auto inner = SkipCapsuleHeader(image);
  if (!inner) return ImageVerdict::kNotThisBoard;
  return JudgeImageVersion(ReadImageVersion(*inner), version);
}

ImageVerdict JudgeImageVersion(const Result<ImageVersion>& found, uint32_t* version) {
  if (!found) return ImageVerdict::kNotThisBoard;
  if (version) *version = found->version;
  if (VersionNumber(found->version) < ProcessorMinimumVersion()) return ImageVerdict::kTooOld;
  if (found->minimum_running > GetBiosVersionNumber()) return ImageVerdict::kNeedsNewerFirmware;
  return ImageVerdict::kCompatible;
}

Result<Buffer<>> NormaliseImage(ByteView file) {
  const auto stripped = StripImageTrailer(file);
  const auto image = stripped ? SkipCapsuleHeader(*stripped) : std::nullopt;
  if (!image || image->size() != kFirmwareImageSize) return Error{EFI_BAD_BUFFER_SIZE};
  auto copy = Buffer<>::CopyOf(*image);
  if (!copy) return Error{EFI_OUT_OF_RESOURCES};
  return std::move(*copy);
}

std::u16string MakeImageLabel(std::u16string_view name, uint32_t version) {
  const auto byte = [&](int shift) { return static_cast<uint8_t>(version >> shift); };
  std::u16string label(name);
  label += UnicodeSPrint(u" (%c%d.%02d", char16_t{byte(24)}, byte(16), byte(8));
  if (byte(0) >= kFirstSuffix) label += char16_t{byte(0)};
  label += u')';
  return label;
}

}  // namespace parlen
