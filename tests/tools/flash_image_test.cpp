#include "tools/flash/flash_image.h"

#include <gtest/gtest.h>

#include "host/core.h"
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

}  // namespace
}  // namespace parlen
