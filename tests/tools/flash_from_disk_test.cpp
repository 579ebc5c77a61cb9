#include "tools/flash/flash_from_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "host/core.h"
#include "platform/files.h"
#include "tests/support/firmware_images.h"
#include "tools/flash/flash_hobs.h"
#include "tools/flash/image_list_dialog.h"
#include "uefi/services.h"

extern "C" [[gnu::weak]] int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, size_t), void (*free_hook)(const volatile void*));

namespace parlen {
namespace {

using test::MakeImage;

// The largest block that the heap hands out while one is alive, fallible or not: the sanitizer's
// allocator tells each one. Without a sanitizer there is nothing to watch.
class LargestAllocation {
 public:
  LargestAllocation() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                  __sanitizer_install_malloc_and_free_hooks(Note, Freed) != 0;
    available_ = installed;
    largest_ = 0;
    watching_ = true;
  }
  ~LargestAllocation() { watching_ = false; }
  bool available() const { return available_; }
  size_t bytes() const { return largest_; }

 private:
  static void Note(const volatile void*, size_t size) {
    if (watching_ && size > largest_) largest_ = size;
  }
  static void Freed(const volatile void*) {}
  static inline std::atomic<bool> watching_ = false;
  static inline std::atomic<size_t> largest_ = 0;
  bool available_ = false;
};

// The running firmware is 3.10 of TEST BOARD; its ROM files begin with "TEST BOARD" or "PVB".
class DiskScan : public testing::Test {
 protected:
  static std::vector<std::u16string> Paths(const std::vector<FoundImage>& images) {
    std::vector<std::u16string> paths;
    for (const FoundImage& image : images) paths.push_back(image.path);
    return paths;
  }

  host::Core core_;
  test::RunningFirmware firmware_;
};

TEST_F(DiskScan, ListsTheImagesOfThisBoardNewestFirstAndSearchesFixedDisksAtTheirRoot) {
  host::Disk& stick = core_.AddDisk(host::DiskKind::kUsb);
  stick.AddFile(u"\\PVB310.ROM", test::WithTrailer(MakeImage(), 4096));
  stick.AddFile(u"\\sub\\PVB320.ROM", MakeImage({.minor = 20}));
  stick.AddFile(u"\\pvb315.rom", MakeImage({.minor = 15}));
  stick.AddFile(u"\\Test Board 3.16.rom", MakeImage({.minor = 16}));
  stick.AddFile(u"\\PVBOTHER.ROM", MakeImage({.model = "OTHER BOARD", .minor = 90}));
  stick.AddFile(u"\\OTHER320.ROM", MakeImage({.minor = 20}));
  stick.AddFile(u"\\PVBSMALL.ROM", Bytes(test::kImageSize - 1, 0xFF));
  stick.AddFile(u"\\PVBHIDE.ROM", MakeImage({.minor = 40}));
  stick.SetAttributes(u"\\PVBHIDE.ROM", EFI_FILE_HIDDEN);
  host::Disk& fixed = core_.AddDisk(host::DiskKind::kSata);
  fixed.AddFile(u"\\sub\\PVB330.ROM", MakeImage({.minor = 30}));
  fixed.AddFile(u"\\PVB305.ROM", MakeImage({.minor = 5}));

  std::vector<std::u16string> shown;
  const auto images =
      ScanDisksForImages([&](std::u16string_view path) { shown.emplace_back(path); });
  ASSERT_TRUE(images);
  const std::vector<std::u16string> want = {u"\\sub\\PVB320.ROM", u"\\Test Board 3.16.rom",
                                            u"\\pvb315.rom", u"\\PVB310.ROM", u"\\PVB305.ROM"};
  EXPECT_EQ(Paths(*images), want);
  EXPECT_EQ((*images)[0].label, u"\\sub\\PVB320.ROM (P3.20)");
  EXPECT_EQ((*images)[0].volume, stick.handle());
  EXPECT_EQ(images->back().volume, fixed.handle());
  // The fixed disk's folder is neither entered nor shown.
  EXPECT_EQ(std::ranges::count(shown, u"\\sub"), 1);
  EXPECT_EQ(std::ranges::count(shown, u"\\sub\\PVB330.ROM"), 0);
}

TEST_F(DiskScan, KeepsWhatWasFoundWhenAbortedAndNeedsAVolume) {
  EXPECT_EQ(ScanDisksForImages().status(), EFI_NO_MEDIA);
  host::Disk& stick = core_.AddDisk(host::DiskKind::kUsb);
  stick.AddFile(u"\\PVB1.ROM", MakeImage({.minor = 11}));
  stick.AddFile(u"\\PVB2.ROM", MakeImage({.minor = 12}));
  stick.AddFile(u"\\PVB3.ROM", MakeImage({.minor = 13}));
  size_t shown = 0;
  const auto images =
      ScanDisksForImages([&](std::u16string_view) { ++shown; }, [&] { return shown >= 2; });
  ASSERT_TRUE(images);
  EXPECT_EQ(images->size(), 2U);
}

// A ROM file above an image's size is judged by its trailer and its top alone.
TEST_F(DiskScan, ReadsNoMoreOfALongRomFileThanItsTrailerAndTop) {
  host::Disk& stick = core_.AddDisk(host::DiskKind::kUsb);
  stick.AddFile(u"\\PVB320.ROM", test::WithTrailer(MakeImage({.minor = 20}), 4096));
  const LargestAllocation watch;
  if (!watch.available()) GTEST_SKIP() << "needs the sanitizer's allocator";
  const auto images = ScanDisksForImages();
  EXPECT_LT(watch.bytes(), test::kImageSize / 4);
  ASSERT_TRUE(images);
  EXPECT_EQ(Paths(*images), std::vector<std::u16string>{u"\\PVB320.ROM"});
}

TEST(ScanPaths, AreJoinedTidiedAndFittedToTheBox) {
  struct Join {
    std::u16string_view folder, name, path;
  };
  for (const Join& one :
       {Join{u"\\", u"A.ROM", u"\\A.ROM"}, Join{u"\\sub", u"A.ROM", u"\\sub\\A.ROM"},
        Join{u"\\a\\b", u"..\\c", u"\\a\\c"}, Join{u"\\a", u"..\\c", u"\\c"},
        Join{u"\\a", u".\\c", u"\\a\\c"}, Join{u"\\a", u"..", u"\\a\\.."}}) {
    EXPECT_EQ(JoinPath(one.folder, one.name), one.path);
  }

  const std::u16string front(40, u'f');
  const std::u16string kept(46, u'k');
  EXPECT_EQ(FitScanPath(kept, u"old"), kept);
  const std::u16string name = u"\\" + std::u16string(9, u'n');
  EXPECT_EQ(FitScanPath(front + name, u"old"), front.substr(0, 33) + u"..." + name);
  // A name of 43 characters leaves room only for the dots; a longer one leaves the text alone.
  const std::u16string long_name = u"\\" + std::u16string(42, u'n');
  EXPECT_EQ(FitScanPath(front + long_name, u"old"), u"..." + long_name);
  for (size_t length : {44, 45, 60}) {
    EXPECT_EQ(FitScanPath(front + u"\\" + std::u16string(length - 1, u'n'), u"old"), u"old");
  }
}

TEST(ImageListButtons, MoveAsTheKeysSay) {
  enum { kNone, kUpdate, kSetup, kRescan };
  struct Move {
    int from;
    ButtonKey key;
    int with_setup, without_setup;
  };
  for (const Move& one : {
           Move{kUpdate, ButtonKey::kLeft, kRescan, kUpdate},
           Move{kRescan, ButtonKey::kLeft, kSetup, kUpdate},
           Move{kSetup, ButtonKey::kLeft, kUpdate, kUpdate},
           Move{kUpdate, ButtonKey::kRight, kSetup, kRescan},
           Move{kSetup, ButtonKey::kRight, kRescan, kRescan},
           Move{kRescan, ButtonKey::kRight, kUpdate, kRescan},
           Move{kNone, ButtonKey::kLeft, kNone, kNone},
           Move{kNone, ButtonKey::kRight, kNone, kNone},
           Move{kNone, ButtonKey::kTab, kUpdate, kUpdate},
           Move{kUpdate, ButtonKey::kTab, kSetup, kRescan},
           Move{kRescan, ButtonKey::kTab, kNone, kNone},
           Move{kRescan, ButtonKey::kUpOrDown, kNone, kNone},
       }) {
    SCOPED_TRACE(testing::Message() << one.from << " key " << int(one.key));
    EXPECT_EQ(MoveButtonFocus(one.from, one.key, true), one.with_setup);
    if (one.from != kSetup) {
      EXPECT_EQ(MoveButtonFocus(one.from, one.key, false), one.without_setup);
    }
  }
}

// A hand-off HOB with the boot mode, further HOBs, and the end.
Bytes HobList(uint32_t boot_mode, std::initializer_list<Bytes> hobs) {
  Bytes list(56, 0);
  Store(MutableByteView(list), 0, uint16_t{1});
  Store(MutableByteView(list), 2, uint16_t{56});
  Store(MutableByteView(list), 12, boot_mode);
  for (const Bytes& hob : hobs) Append(list, hob);
  Append(list, Bytes{0xFF, 0xFF, 8, 0, 0, 0, 0, 0});
  return list;
}

Bytes GuidHob(const EFI_GUID& guid, uint64_t address, uint16_t length = 32) {
  Bytes hob(32, 0);
  Store(MutableByteView(hob), 0, uint16_t{4});
  Store(MutableByteView(hob), 2, length);
  Store(MutableByteView(hob), 8, guid);
  Store(MutableByteView(hob), 24, address);
  return hob;
}

TEST(RecoveryHobs, GiveTheFirstFlashImageOfAFlashOrRecoveryBoot) {
  constexpr EFI_GUID kImage = Guid("DAC3CB98-2295-412E-826D-FDEEA320CF31");
  constexpr EFI_GUID kOther = Guid("11111111-2222-3333-4444-555555555555");
  Bytes memory(24, 0);
  Store(MutableByteView(memory), 0, uint16_t{3});
  Store(MutableByteView(memory), 2, uint16_t{24});
  const Bytes cut = HobList(kBootModeRecovery, {GuidHob(kImage, 3)});
  struct Case {
    const char* what;
    Bytes list;
    std::optional<uint64_t> address;
  };
  const Case cases[] = {
      {"recovery", HobList(kBootModeRecovery, {memory, GuidHob(kImage, 0x1000)}), 0x1000},
      {"flash update", HobList(kBootModeFlashUpdate, {GuidHob(kImage, 0x2000)}), 0x2000},
      {"first one", HobList(kBootModeRecovery, {GuidHob(kImage, 1), GuidHob(kImage, 2)}), 1},
      {"normal boot", HobList(0, {GuidHob(kImage, 0x1000)}), std::nullopt},
      {"other GUID", HobList(kBootModeRecovery, {GuidHob(kOther, 0x1000)}), std::nullopt},
      {"length 0", HobList(kBootModeRecovery, {GuidHob(kOther, 1, 0), GuidHob(kImage, 2)}),
       std::nullopt},
      {"length 7", HobList(kBootModeRecovery, {GuidHob(kOther, 1, 7), GuidHob(kImage, 2)}),
       std::nullopt},
      {"cut short", Bytes(cut.begin(), cut.begin() + 70), std::nullopt},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.what);
    EXPECT_EQ(FindFlashImageHob(one.list), one.address);
  }
}

}  // namespace
}  // namespace parlen
