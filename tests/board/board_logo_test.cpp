/*
 * Draws the logos on a simulated display and tells by single pixels which picture landed where.
 * Each test picture has one shade of grey, so a pixel's colour names the section of the logo file
 * that it came from. The position published for the operating system is read back out of the ACPI
 * table. Further tests cover the warning about too many graphics cards, on a fake PCI bus, and the
 * announcement of the console input.
 */
#include "board/board_logo.h"

#include <gtest/gtest.h>
#include <png.h>

#include "host/core.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/hardware.h"
#include "post/logo.h"
#include "resources/file_guids.h"
#include "uefi/services.h"
#include "uefi/vendor/oem_badging.h"

namespace parlen {
namespace {

// A picture of one shade of grey.
Bytes Png(uint32_t width, uint32_t height, uint8_t grey) {
  png_image image = {.version = PNG_IMAGE_VERSION, .width = width, .height = height};
  image.format = PNG_FORMAT_RGB;
  const Bytes pixels(PNG_IMAGE_SIZE(image), grey);
  Bytes file(pixels.size() + 1024);
  // The size goes in as the buffer's capacity and comes back as the length written, to which the
  // file is then cut.
  size_t size = file.size();
  png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr);
  file.resize(size);
  return file;
}

class BoardLogoTest : public testing::Test {
 protected:
  BoardLogoTest() { LocateGop(); }

  // Logos are 300 x 200 and corner logos 40 x 20; section n has the shade 0x11 * (n + 1).
  void AddLogos(int count) {
    std::vector<host::Section> sections;
    for (int i = 0; i < count; ++i) {
      const uint8_t shade = 0x11 * (i + 1);
      // Even sections are logos and odd ones corner logos, so each language takes up a pair: 0 and
      // 1, then 2 and 3.
      sections.push_back({EFI_SECTION_RAW, i % 2 ? Png(40, 20, shade) : Png(300, 200, shade)});
    }
    core_.volume().AddFile(files::kLogo, sections);
  }
  void SpeakChinese() {
    core_.variables().Set(u"PlatformLang", EFI_GLOBAL_VARIABLE, BytesOf("zh-chs"));
  }
  // The logo's top left pixel: 362 is (1024 - 300) / 2, centred across the screen.
  uint32_t Logo() { return core_.display().Pixel(362, 193); }
  // The top left pixel of a 40 x 20 picture that ends in the screen's bottom right corner.
  uint32_t Corner() { return core_.display().Pixel(1024 - 40, 768 - 20); }

  // The pixel positions above hold only in the larger of the two modes.
  host::Core core_{{.modes = {{800, 600}, {1024, 768}}}};
};

TEST_F(BoardLogoTest, OnlyTheLogoIsLeftForTheOperatingSystem) {
  AddLogos(4);
  DrawPostLogoLocalised();
  EXPECT_EQ(std::pair(Logo(), Corner()), std::pair(0x111111u, 0x222222u));
  EXPECT_EQ(LogoTimeResolution(), (Resolution{1024, 768}));
  // The boot graphics table has the picture's x at offset 48 and its y at 52.
  const Bytes table = core_.acpi_tables().at(0);
  EXPECT_EQ(std::pair(*Load<uint32_t>(table, 48), *Load<uint32_t>(table, 52)),
            std::pair(362u, 193u));

  RestoreLogoArea();
  EXPECT_EQ(std::pair(Logo(), Corner()), std::pair(0x111111u, 0u));
}

TEST_F(BoardLogoTest, ChineseHasItsOwnLogosWhereTheFileHasThem) {
  SpeakChinese();
  AddLogos(2);
  DrawPostLogoLocalised();
  // With one pair in the file, Chinese falls back to the first logo, but the first corner logo is
  // not drawn.
  EXPECT_EQ(std::pair(Logo(), Corner()), std::pair(0x111111u, 0u));
  AddLogos(4);
  DrawPostLogoLocalised();
  EXPECT_EQ(std::pair(Logo(), Corner()), std::pair(0x333333u, 0x444444u));
}

EFI_STATUS EFIAPI GetBadge(EFI_OEM_BADGING_PROTOCOL*, uint32_t* instance, uint32_t*, uint8_t** data,
                           size_t* size, uint32_t* placement, size_t* x, size_t* y) {
  // The caller's counter drives the enumeration: at 0 it yields the one badge and becomes 1, and
  // the next call ends the search. The picture is handed out as a pool copy because the local one
  // ends with the call.
  if ((*instance)++ != 0) return EFI_NOT_FOUND;
  const Bytes file = Png(8, 8, 0x99);
  *data = host::Pool::Instance().Duplicate<uint8_t>(file);
  *size = file.size();
  *placement = 0;
  *x = *y = 5;
  return EFI_SUCCESS;
}

TEST_F(BoardLogoTest, BadgesReplaceTheCornerLogoAndOnlyTheBuiltInLogoPublishesThem) {
  EFI_OEM_BADGING_PROTOCOL badging = {GetBadge};
  core_.handles().Install(&badging);
  AddLogos(2);
  DrawPostLogoLocalised();
  EXPECT_EQ(std::pair(core_.display().Pixel(5, 5), Corner()), std::pair(0x999999u, 0u));
  EXPECT_EQ(Load<uint32_t>(core_.acpi_tables().at(0), 48), 362u);
  DrawPostLogo();
  // The table now has the badge's x of 5 in place of the logo's 362.
  EXPECT_EQ(Load<uint32_t>(core_.acpi_tables().at(0), 48), 5u);
}

// Bridges at devices 1 to `cards` of bus 0, each with a display device on the bus of that number.
struct CardBoard : BoardHardwareProtocol {
  // Halt must not return to its caller, so it throws, which brings control back to the test.
  struct Halted {};
  uint32_t cards = 0;
  uint32_t straps = 0;
  uint32_t address = 0;

  CardBoard() : BoardHardwareProtocol{.ReadPort = In, .WritePort = Out, .Halt = Stop} {}
  static uint32_t EFIAPI In(BoardHardwareProtocol* self, uint16_t port, uint8_t) {
    const auto& board = static_cast<CardBoard&>(*self);
    if (port == 0x538) return board.straps;
    // The address has the bus in bits 16 to 23, the device in 11 to 15 and the function in 8 to
    // 10; only function 0 answers.
    const uint32_t bus = board.address >> 16 & 0xFF, device = board.address >> 11 & 31;
    if (device > board.cards || (board.address & 0x700)) return UINT32_MAX;
    // The third entry is the class: a PCI bridge on bus 0, a display device elsewhere. The seventh
    // has the secondary bus in its second byte, so the bridge at device 3 leads to bus 3.
    const uint32_t registers[] = {0x1234, 0, bus ? 0x03000000u : 0x06040000u, 0, 0, 0, device << 8};
    // A narrow read uses the port's low bits: two ports further, the value is shifted by 16.
    return registers[(board.address & 0xFC) / 4] >> port % 4 * 8;
  }
  // The port is ignored: whatever is written counts as the next configuration address.
  static void EFIAPI Out(BoardHardwareProtocol* self, uint16_t, uint8_t, uint32_t value) {
    static_cast<CardBoard*>(self)->address = value;
  }
  static void EFIAPI Stop(BoardHardwareProtocol*) { throw Halted(); }
};

TEST_F(BoardLogoTest, AThirdGraphicsCardStopsTheMachineUnlessTheStrapAllowsIt) {
  CardBoard board;
  core_.handles().Install<BoardHardwareProtocol>(&board);
  core_.volume().AddResource(files::kMultiGpuWarning, Png(400, 300, 0x55));
  board.cards = 2;
  EXPECT_FALSE(ShowMultiGpuWarning());
  board.cards = 3;
  board.straps = 0x100;
  EXPECT_FALSE(ShowMultiGpuWarning());
  board.straps = 0;
  EXPECT_THROW(ShowMultiGpuWarning(), CardBoard::Halted);
  EXPECT_EQ(core_.display().Pixel(400, 300), 0x555555u);
}

TEST_F(BoardLogoTest, ConsoleInIsAnnouncedOnceItIsThere) {
  constexpr EFI_GUID kGroup = Guid("1BB13967-8B24-411B-9828-18D285A9CC4D");
  int signals = 0;
  const auto listener = Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [&] { ++signals; }, &kGroup);
  // While the console input is missing, the two calls below must not signal.
  auto* const keyboard = std::exchange(SystemTable().ConIn, nullptr);
  SignalConsoleInReady();
  SignalConsoleInReady();
  EXPECT_EQ(signals, 0);
  SystemTable().ConIn = keyboard;
  // No further call is made, so the signal comes from the installation itself; the second
  // installation must not repeat it.
  core_.handles().Install(keyboard);
  core_.handles().Install(keyboard);
  EXPECT_EQ(signals, 1);
}

}  // namespace
}  // namespace parlen
