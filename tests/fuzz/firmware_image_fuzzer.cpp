// ROM files from a disk or a download: a trailer, a capsule header and the identity copy near the
// image's top are all outside bytes. Whatever is taken must lie inside the file, and an image
// that passes the checks is exactly one part's size.
#include <cstdlib>
#include <cstring>

#include "host/core.h"
#include "tests/support/firmware_images.h"
#include "tools/flash/image_checks.h"

using namespace parlen;

namespace {

// One file of an image and a trailer's room, erased but for the fuzzer's bytes.
struct Rig {
  host::Core core;
  test::RunningFirmware firmware;
  Bytes file = Bytes(kFirmwareImageSize + 64 * 1024, 0xFF);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  if (size < 2 || size > 32 * 1024) return 0;
  // The first byte chooses how far past one image the file goes; the rest ends the file, so that
  // it is the trailer and the top of the image, where the identity copy is looked for.
  const size_t length = kFirmwareImageSize + data[0] * 67 % (64 * 1024 - size);
  const ByteView tail(data + 1, size - 1);
  const ByteView file(rig.file.data(), length);
  const size_t at = length - tail.size();
  std::memcpy(rig.file.data() + at, tail.data(), tail.size());

  if (const auto image = StripImageTrailer(file)) {
    if (image->data() < file.data() || image->data() + image->size() > file.data() + file.size()) {
      std::abort();
    }
    if (const auto inner = SkipCapsuleHeader(*image);
        inner && inner->data() + inner->size() != image->data() + image->size()) {
      std::abort();
    }
  }
  if (const auto image = NormaliseImage(file)) {
    if (image->size() != kFirmwareImageSize) std::abort();
    uint32_t version = 0;
    (void)CheckImageCompatibility(image->bytes(), &version);
  }

  std::memset(rig.file.data() + at, 0xFF, tail.size());
  return 0;
}
