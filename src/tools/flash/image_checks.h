// The checks that every firmware image passes before it is flashed, whether it came from a disk,
// a flash request or a download: the ROM file's trailer and an optional capsule header are taken
// off, the identity copy inside must name this board, and its version must satisfy two rules.
// Pure functions over bytes in memory; they show nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/buffer.h"
#include "platform/result.h"

namespace parlen {

// The size of the board's flash part, and of every image.
inline constexpr size_t kFirmwareImageSize = 16 << 20;
// The largest ROM file that is read whole: an image with a prefix and a trailer.
inline constexpr size_t kLargestRomFile = 32 << 20;

// The last 32 bytes of a ROM file that is longer than an image.
struct [[gnu::packed]] RomFileTrailer {
  static constexpr char kTag[8] = {'#', 'K', 'e', 'l', 'b', 'u', '1', '2'};

  char tag[8];
  uint8_t any;
  uint8_t blank;           // ' '
  uint32_t prefix_length;  // the bytes in front of the image
  uint8_t more[17];
  uint8_t sum;  // of bytes 0 to 30
};
static_assert(sizeof(RomFileTrailer) == 32);

inline constexpr EFI_GUID kCapsuleHeaderGuid = Guid("4A3CA68B-7723-48FB-803D-578CC1FEC44D");
inline constexpr size_t kCapsuleImageOffset = 28;  // u16: where the image begins

// A file of exactly one image's size is the image, whatever it ends with. A longer one needs a
// valid trailer, and the image is what lies between its prefix and the trailer. Anything else,
// and a prefix that does not fit in the file, gives nothing.
std::optional<ByteView> StripImageTrailer(ByteView file);
// Where the image of a longer file of `file_size` bytes begins, as its trailer alone tells: nothing
// when the trailer is not valid or its prefix runs into the trailer.
std::optional<uint64_t> ImageStartFromTrailer(const RomFileTrailer& trailer, uint64_t file_size);

// The image that a capsule header leads, or the bytes unchanged; nothing when the header's offset
// lies outside.
std::optional<ByteView> SkipCapsuleHeader(ByteView image);

struct ImageVersion {
  uint32_t version;  // prefix letter, major, minor and the signed suffix, from the top byte down
  uint32_t minimum_running;  // major << 16 | minor << 8
};

// Finds the identity copy of an image of at least kFirmwareImageSize bytes: the first signature
// of the running record, walking down from near the top, decides. EFI_PROTOCOL_ERROR without the
// identity service; EFI_NOT_FOUND without a copy, or when it names another board.
Result<ImageVersion> ReadImageVersion(ByteView image);
// The same over the top of an image alone: the 2 MiB from kImageTopOffset on.
inline constexpr size_t kImageTopOffset = 0xE00000;
Result<ImageVersion> ReadImageTopVersion(ByteView top);

enum class ImageVerdict : uint8_t { kCompatible, kNotThisBoard, kTooOld, kNeedsNewerFirmware };

// The version rules on what ReadImageVersion found.
ImageVerdict JudgeImageVersion(const Result<ImageVersion>& found, uint32_t* version = nullptr);

// Whether the image may replace the running firmware, after a capsule header is skipped.
ImageVerdict CheckImageCompatibility(ByteView image, uint32_t* version = nullptr);
inline bool IsImageCompatible(ByteView image, uint32_t* version = nullptr) {
  return CheckImageCompatibility(image, version) == ImageVerdict::kCompatible;
}

// The lowest image version (low 24 bits) that the processor accepts.
uint32_t ProcessorMinimumVersion();
inline constexpr uint32_t VersionNumber(uint32_t version) { return version & 0xFFFFFF; }

// An image ready to check and flash: trailer, prefix and capsule header taken off, exactly one
// image's size, in a buffer of its own. Every other file is refused with EFI_BAD_BUFFER_SIZE.
Result<Buffer<>> NormaliseImage(ByteView file);

// "name (P1.20)", or with the suffix letter "name (P1.20a)".
std::u16string MakeImageLabel(std::u16string_view name, uint32_t version);

}  // namespace parlen
