#include "tools/flash/image_checks.h"

#include <gtest/gtest.h>

#include "host/core.h"
#include "tests/support/firmware_images.h"
#include "uefi/services.h"

namespace parlen {
namespace {

using test::ImageIdentity;
using test::MakeImage;
using test::WithTrailer;

// The running firmware: 3.10 of TEST BOARD.
class ImageChecks : public testing::Test {
 protected:
  host::Core core_;
  test::RunningFirmware firmware_;
};

TEST_F(ImageChecks, GiveTheStatedVerdictForEachKindOfFile) {
  const Bytes ours = MakeImage({.minor = 20});
  Bytes short_image = ours;
  short_image.pop_back();
  Bytes oversized = WithTrailer(ours, 0);
  Store(MutableByteView(oversized), oversized.size() - 22, uint32_t{0xFFFFFFF0});
  // Fix the sum again so that only the prefix is wrong.
  uint8_t sum = 0;
  for (size_t at = oversized.size() - 32; at < oversized.size() - 1; ++at) sum += oversized[at];
  oversized.back() = sum;
  Bytes foreign_above = MakeImage({.model = "OTHER BOARD"}, test::kIdentityCopyOffset + 0x100);
  Store(MutableByteView(foreign_above), test::kIdentityCopyOffset, test::MakeIdentity({}));
  Bytes unsigned_large = WithTrailer(Bytes(test::kImageSize + 1, 0xFF), 0);

  struct Case {
    const char* what;
    Bytes file;
    bool normalised;
    ImageVerdict verdict;
    uint32_t version;
  };
  const Case cases[] = {
      {"plain", ours, true, ImageVerdict::kCompatible, 0x50031400},
      {"trailer with prefix", WithTrailer(ours, 0x1234), true, ImageVerdict::kCompatible,
       0x50031400},
      {"trailer, no prefix", WithTrailer(ours, 0), true, ImageVerdict::kCompatible, 0x50031400},
      {"bad sum", WithTrailer(ours, 16, 1), false, {}, 0},
      {"oversized prefix", oversized, false, {}, 0},
      {"short image", short_image, false, {}, 0},
      {"16 MiB + 1 behind a trailer", unsigned_large, false, {}, 0},
      {"foreign board above ours", foreign_above, true, ImageVerdict::kNotThisBoard, 0},
      {"minimum version too high",
       MakeImage({.minor = 30, .minimum_major = 3, .minimum_minor = 11}), true,
       ImageVerdict::kNeedsNewerFirmware, 0x50031E00},
      {"minimum version met", MakeImage({.minor = 30, .minimum_major = 3, .minimum_minor = 10}),
       true, ImageVerdict::kCompatible, 0x50031E00},
      {"older than the processor allows", MakeImage({.major = 2}), true, ImageVerdict::kTooOld,
       0x50020A00},
      {"no identity", Bytes(test::kImageSize, 0xFF), true, ImageVerdict::kNotThisBoard, 0},
      {"identity too low", MakeImage({}, 0xE00000), true, ImageVerdict::kNotThisBoard, 0},
      {"identity too high", MakeImage({}, 0xFFFFC1), true, ImageVerdict::kNotThisBoard, 0},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.what);
    auto image = NormaliseImage(one.file);
    ASSERT_EQ(bool(image), one.normalised);
    if (!image) {
      EXPECT_EQ(image.status(), EFI_BAD_BUFFER_SIZE);
      continue;
    }
    EXPECT_EQ(image->size(), test::kImageSize);
    uint32_t version = 0;
    EXPECT_EQ(CheckImageCompatibility(image->bytes(), &version), one.verdict);
    EXPECT_EQ(version, one.version);
  }
}

TEST_F(ImageChecks, TakeAWholeImageDespiteATrailerAndSkipACapsuleHeader) {
  // An image that happens to end in a valid trailer is still taken whole.
  Bytes image = WithTrailer(MakeImage(), 0);
  image.erase(image.begin(), image.begin() + 32);
  EXPECT_EQ(StripImageTrailer(image)->size(), test::kImageSize);

  Bytes capsule(64, 0);
  Store(MutableByteView(capsule), 0, kCapsuleHeaderGuid);
  Store(MutableByteView(capsule), kCapsuleImageOffset, uint16_t{64});
  Append(capsule, MakeImage({.minor = 15}));
  uint32_t version = 0;
  EXPECT_TRUE(IsImageCompatible(capsule, &version));
  EXPECT_EQ(version, 0x50030F00U);
  EXPECT_EQ(NormaliseImage(WithTrailer(capsule, 8))->size(), test::kImageSize);
  // An offset outside the file is no image.
  Store(MutableByteView(capsule), kCapsuleImageOffset, uint16_t{0xFFFF});
  capsule.resize(100);
  EXPECT_FALSE(SkipCapsuleHeader(capsule));
}

TEST(ImageVersions, NeedTheIdentityService) {
  host::Core bare;
  EXPECT_EQ(ReadImageVersion(MakeImage()).status(), EFI_PROTOCOL_ERROR);
  EXPECT_FALSE(IsImageCompatible(MakeImage()));
}

TEST(ImageLabels, ShowTheVersionAndASuffixLetterOnlyFromOneUp) {
  EXPECT_EQ(MakeImageLabel(u"\\X.ROM", 0x50011400), u"\\X.ROM (P1.20)");
  EXPECT_EQ(MakeImageLabel(u"\\X.ROM", 0x50030A20), u"\\X.ROM (P3.10)");
  EXPECT_EQ(MakeImageLabel(u"\\X.ROM", 0x50030A61), u"\\X.ROM (P3.10a)");
}

}  // namespace
}  // namespace parlen
