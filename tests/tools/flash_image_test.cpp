#include "tools/flash/flash_image.h"

#include <gtest/gtest.h>

#include "host/core.h"
#include "platform/files.h"
#include "tests/support/firmware_images.h"
#include "uefi/services.h"
#include "uefi/vendor/board_hardware.h"

namespace parlen {
namespace {

// A flash library that only notes what the driver put in its slots when it was asked to program.
struct NotingLibrary {
  static EFI_STATUS EFIAPI Program() {
    FlashLibraryProtocol& slots = Instance().library;
    Instance().seen = {slots.Image, slots.Title, slots.Path, slots.RequestFlags};
    return EFI_SUCCESS;
  }

  static NotingLibrary& Instance() {
    static NotingLibrary library;
    return library;
  }

  struct Slots {
    const void* image;
    const char16_t* title;
    const char16_t* path;
    uint64_t request_flags;
  };

  FlashLibraryProtocol library{};
  Slots seen{};
};

// A board that reads zero everywhere: the keyboard's ports that a flash turns off and on, and the
// processor's identity.
struct QuietBoard : BoardHardwareProtocol {
  QuietBoard() : BoardHardwareProtocol{.ReadPort = In, .WritePort = Out, .Cpuid = Identify} {}
  static uint32_t EFIAPI In(BoardHardwareProtocol*, uint16_t, uint8_t) { return 0; }
  static void EFIAPI Out(BoardHardwareProtocol*, uint16_t, uint8_t, uint32_t) {}
  static void EFIAPI Identify(BoardHardwareProtocol*, uint32_t, uint32_t, CpuidResult* result) {
    *result = {};
  }
};

TEST(FlashImage, FillsEverySlotOfTheRequestSoThatAnEarlierRequestsFlagsDoNotStay) {
  host::Core core;
  test::RunningFirmware firmware;
  QuietBoard board;
  core.handles().Install<BoardHardwareProtocol>(&board);
  NotingLibrary& noted = NotingLibrary::Instance();
  noted.library = {};
  noted.library.FlashImage = NotingLibrary::Program;
  core.handles().Install<FlashLibraryProtocol>(&noted.library);
  ASSERT_EQ(ConnectFlashLibrary(), &noted.library);
  // No progress box is open yet: a percentage from the library is dropped.
  noted.library.SetFlashProgress(40);

  const Bytes image = test::MakeImage();
  ASSERT_FALSE(Failed(FlashImage(image, u"Burnway", u"\\A.ROM", 0x0206)));
  EXPECT_EQ(noted.seen.request_flags, 0x0206U);
  ASSERT_FALSE(Failed(FlashImage(image, u"Skyburn", u"Skyfetch")));
  EXPECT_EQ(noted.seen.image, image.data());
  EXPECT_EQ(std::u16string(noted.seen.title), u"Skyburn");
  EXPECT_EQ(std::u16string(noted.seen.path), u"Skyfetch");
  EXPECT_EQ(noted.seen.request_flags, 0U);
}

// A stick whose medium was changed since its drive last looked: as a drive's driver does, it
// notices only when a block is read, and then gives the new medium its file system.
struct ChangedMedium {
  explicit ChangedMedium(host::Disk& stick) : disk(stick) {
    BootServices().UninstallProtocolInterface(disk.handle(),
                                              &EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::kGuid,
                                              static_cast<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL*>(&disk));
    read = std::exchange(disk.ReadBlocks, Read);
    Instance() = this;
  }
  static EFI_STATUS EFIAPI Read(EFI_BLOCK_IO_PROTOCOL* io, uint32_t media, uint64_t block,
                                size_t size, void* buffer) {
    ChangedMedium& changed = *Instance();
    if (!changed.noticed) {
      changed.noticed = true;
      host::Handles::Instance().Install<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(&changed.disk,
                                                                         changed.disk.handle());
    }
    return changed.read(io, media, block, size, buffer);
  }
  static ChangedMedium*& Instance() {
    static ChangedMedium* changed = nullptr;
    return changed;
  }

  host::Disk& disk;
  decltype(EFI_BLOCK_IO_PROTOCOL::ReadBlocks) read = nullptr;
  bool noticed = false;
};

TEST(LoadImageFile, TriesTheVolumesInOrderAfterLookingAtEachRemovableMedium) {
  host::Core core;
  test::RunningFirmware firmware;
  QuietBoard board;
  core.handles().Install<BoardHardwareProtocol>(&board);
  const Bytes foreign = test::MakeImage({.model = "OTHER BOARD"});
  const Bytes ours = test::MakeImage({.minor = 20});
  host::Disk& first = core.AddDisk(host::DiskKind::kUsb, 0);
  first.AddFile(u"\\A.ROM", foreign);
  host::Disk& second = core.AddDisk(host::DiskKind::kUsb, 1);
  second.AddFile(u"\\A.ROM", ours);
  host::Disk& changed = core.AddDisk(host::DiskKind::kUsb, 2);
  changed.AddFile(u"\\B.ROM", ours);
  const ChangedMedium medium(changed);

  // The first volume's file fails the board check; the second's is taken, unless any will do.
  const auto strict = LoadImageFile(u"\\A.ROM", /*strict=*/true);
  ASSERT_TRUE(strict);
  EXPECT_EQ(strict->volume, second.handle());
  EXPECT_EQ(strict->version & 0xFFFF00, 0x031400U);
  const auto lenient = LoadImageFile(u"\\A.ROM", /*strict=*/false);
  ASSERT_TRUE(lenient);
  EXPECT_EQ(lenient->volume, first.handle());
  // Only the stick that was just looked at holds B.ROM.
  const auto fresh = LoadImageFile(u"\\B.ROM", /*strict=*/true);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->volume, changed.handle());
  EXPECT_EQ(LoadImageFile(u"\\C.ROM", /*strict=*/true).status(), EFI_NOT_FOUND);
}

}  // namespace
}  // namespace parlen
