// Firmware images of the board for tests, with the identity copy where the update tools look.
#pragma once

#include <cstring>
#include <string_view>

#include "platform/bytes.h"
#include "uefi/services.h"
#include "uefi/vendor/firmware_id.h"

namespace parlen::test {

inline constexpr size_t kImageSize = 16 << 20;
inline constexpr size_t kIdentityCopyOffset = 0xFFF000;
inline constexpr char kSignature[8] = {'$', 'T', 'E', 'S', 'T', 'I', 'D', '$'};

struct ImageIdentity {
  std::string_view model = "TEST BOARD";
  uint8_t major = 3;
  uint8_t minor = 10;
  uint8_t suffix = 0;
  uint8_t minimum_major = 0;
  uint8_t minimum_minor = 0;
};

inline FirmwareIdentity MakeIdentity(const ImageIdentity& of) {
  FirmwareIdentity identity{};
  std::memcpy(identity.signature, kSignature, sizeof(kSignature));
  std::memcpy(identity.model, of.model.data(), of.model.size());
  identity.version_prefix = 'P';
  identity.major = of.major;
  identity.minor = of.minor;
  identity.suffix = of.suffix;
  identity.minimum_major = of.minimum_major;
  identity.minimum_minor = of.minimum_minor;
  return identity;
}

// The running firmware's identity service, 3.10 of TEST BOARD, while it lives.
struct RunningFirmware {
  RunningFirmware() {
    record.identity = MakeIdentity({});
    EFI_HANDLE handle = nullptr;
    InstallProtocol(handle, &record);
  }

  FirmwareIdRecord record{};
};

inline Bytes MakeImage(const ImageIdentity& of = {}, size_t at = kIdentityCopyOffset) {
  Bytes image(kImageSize, 0xFF);
  Store(MutableByteView(image), at, MakeIdentity(of));
  return image;
}

// A ROM file: `prefix` bytes, the image, and a trailer; `damage` is added to the trailer's sum.
inline Bytes WithTrailer(ByteView image, uint32_t prefix, uint8_t damage = 0) {
  Bytes file(prefix, 0xA5);
  Append(file, image);
  Bytes trailer = {'#', 'K', 'e', 'l', 'b', 'u', '1', '2', 0x01, ' '};
  Append(trailer, BytesOf(prefix));
  trailer.resize(31, 0x11);
  uint8_t sum = 0;
  for (const uint8_t byte : trailer) sum += byte;
  trailer.push_back(static_cast<uint8_t>(sum + damage));
  Append(file, trailer);
  return file;
}

}  // namespace parlen::test
