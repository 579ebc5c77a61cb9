#include "board/board_view/spd.h"

#include <gtest/gtest.h>

#include "board/board_view/spd_reader.h"
#include "host/core.h"
#include "uefi/vendor/board_hardware.h"
#include "virtual_board/chipset.h"
#include "virtual_board/memory_modules.h"

namespace parlen {
namespace {

using virtual_board::BuildSpdImage;
using virtual_board::InstalledModules;

SpdModule DecodeSlot(size_t slot) { return DecodeSpd(BuildSpdImage(*InstalledModules()[slot])); }

// What decode-dimms of Debian's i2c-tools reports for the virtual board's EEPROMs: size, maximum
// speed and AA-RCD-RP-RAS. It does not read XMP; those values are worked out by hand from the
// profiles' picoseconds.
TEST(SpdTest, DecodesTheBoardsModulesAsDecodeDimmsDoes) {
  const SpdModule a1 = DecodeSlot(0);
  EXPECT_EQ(a1.size_mb, 8192u);
  EXPECT_EQ(a1.jedec, (Ddr4Timings{1066, 2133, 15, 15, 15, 36}));
  EXPECT_EQ(a1.xmp1, Ddr4Timings{});
  EXPECT_EQ(a1.xmp_version, 0);
  EXPECT_EQ(ManufacturerName(a1.manufacturer), u"Samsung ");

  const SpdModule a2 = DecodeSlot(1);  // A 4 Gbit x16 module: four devices, not eight.
  EXPECT_EQ(a2.size_mb, 2048u);
  EXPECT_EQ(a2.jedec, (Ddr4Timings{1200, 2400, 17, 17, 17, 39}));
  EXPECT_EQ(ManufacturerName(a2.manufacturer), u"Micron ");

  const SpdModule b1 = DecodeSlot(2);
  EXPECT_EQ(b1.size_mb, 16384u);
  EXPECT_EQ(b1.jedec, (Ddr4Timings{1066, 2133, 15, 15, 15, 36}));
  EXPECT_EQ(b1.xmp_version, 0x20);
  EXPECT_EQ(b1.xmp1, (Ddr4Timings{1733, 3466, 16, 18, 18, 38}));
  EXPECT_EQ(b1.xmp2, (Ddr4Timings{1600, 3200, 16, 18, 18, 38}));
  EXPECT_EQ(ManufacturerName(b1.manufacturer), u"G.Skill ");
}

TEST(SpdTest, RoundsClocksToTheRatesThatModulesAreSoldAs) {
  EXPECT_EQ(ComputeDdr4Timings({938, 13750, 13750, 13750, 33000}),
            (Ddr4Timings{1066, 2133, 15, 15, 15, 36}));
  EXPECT_EQ(ComputeDdr4Timings({750, 13500, 13500, 13500, 32000}),
            (Ddr4Timings{1333, 2666, 18, 18, 18, 43}));
  EXPECT_EQ(ComputeDdr4Timings({0, 13500, 13500, 13500, 32000}), Ddr4Timings{});
  // 1,000,000 / 1500 = 666: sold as 667 MHz and 1333 MT/s.
  EXPECT_EQ(ComputeDdr4Timings({1500, 15000, 15000, 15000, 36000}).clock_mhz, 667u);
  EXPECT_EQ(ComputeDdr4Timings({1500, 15000, 15000, 15000, 36000}).data_rate, 1333u);
}

TEST(SpdTest, TakesTheFineCorrectionAsSigned) {
  SpdImage image{};
  image[18] = 8;      // 1000 ps
  image[125] = 0xC2;  // -62 ps
  image[24] = 110;    // 13.75 ns
  EXPECT_EQ(DecodeSpd(image).jedec.clock_mhz, 1066u);
  EXPECT_EQ(DecodeSpd(image).jedec.cl, 15u);  // 14.66 clocks, rounded up.
}

TEST(SpdTest, SizesModulesByDieDensityDeviceWidthRanksAndStack) {
  struct Case {
    uint8_t package, density, organisation;
    uint32_t size_mb;
  };
  for (const Case& c : {
           Case{0x00, 0x05, 0x01, 8192},   // Monolithic 8 Gbit x8, one rank.
           Case{0x00, 0x05, 0x09, 16384},  // Two ranks.
           Case{0x00, 0x05, 0x02, 4096},   // x16 devices: four on the bus.
           Case{0x00, 0x05, 0x00, 16384},  // x4: sixteen.
           Case{0x92, 0x05, 0x01, 16384},  // A 3DS stack of two dies.
           Case{0xB2, 0x05, 0x01, 32768},  // Of four.
           Case{0x91, 0x05, 0x01, 8192},   // A multi-load stack counts once.
           Case{0x83, 0x05, 0x01, 0},      // An unknown loading.
       }) {
    SpdImage image{};
    image[6] = c.package;
    image[4] = c.density;
    image[12] = c.organisation;
    image[13] = 0x03;
    EXPECT_EQ(DecodeSpd(image).size_mb, c.size_mb) << int{c.package} << " " << int{c.organisation};
  }
}

TEST(SpdTest, NamesTheFirstMakerOfACode) {
  EXPECT_EQ(ManufacturerName(0x94), u"Smart ");
  EXPECT_EQ(ManufacturerName(0x51), u"Qimonda ");
  EXPECT_EQ(ManufacturerName(0x42), u"");
}

TEST(SpdTest, ReadsTheFirstXmpProfileWithoutProfileBitsAsVersionOne) {
  SpdImage image = BuildSpdImage(*InstalledModules()[2]);
  image[386] = 0;
  const SpdModule module = DecodeSpd(image);
  EXPECT_EQ(module.xmp_version, 0x10);
  EXPECT_EQ(module.xmp1.data_rate, 3466u);
  EXPECT_EQ(module.xmp2, Ddr4Timings{});
}

class SpdReaderTest : public testing::Test {
 protected:
  host::Core core_;
};

TEST_F(SpdReaderTest, ReadsTheUsedBytesOfEachModuleThroughTheMemoryControllersSmbus) {
  virtual_board::InstallChipset();
  for (const auto& [code, slot] : {std::pair{0xA1, 0}, {0xA2, 1}, {0xB1, 2}}) {
    const auto read = ReadModuleSpd(static_cast<uint8_t>(code));
    ASSERT_TRUE(read) << code;
    const SpdImage whole = BuildSpdImage(*InstalledModules()[slot]);
    for (const uint16_t offset : UsedSpdBytes())
      EXPECT_EQ((*read)[offset], whole[offset]) << offset;
    EXPECT_EQ(DecodeSpd(*read).jedec, DecodeSpd(whole).jedec);
  }
  for (const uint8_t code : {0xB2, 0xC1, 0xD2, 0x42, 0xA3}) {
    EXPECT_EQ(ReadModuleSpd(code).status(), EFI_DEVICE_ERROR) << int{code};
  }
}

// Reads all ones where nothing answers, and counts the writes.
struct EmptyBoard : BoardHardwareProtocol {
  uint32_t config_device = UINT32_MAX;  // The id of bus 0, device 5.
  uint32_t writes = 0;

  EmptyBoard() : BoardHardwareProtocol{.ReadMemory = Read, .WriteMemory = Write} {}
  static uint32_t EFIAPI Read(BoardHardwareProtocol* self, uint64_t address, uint8_t) {
    const auto& board = static_cast<EmptyBoard&>(*self);
    if (address == 0x60028000) return board.config_device;
    if (address == 0x60028090) return 0xB0000001;  // A window where nothing answers.
    return UINT32_MAX;
  }
  static void EFIAPI Write(BoardHardwareProtocol* self, uint64_t, uint8_t, uint32_t) {
    ++static_cast<EmptyBoard*>(self)->writes;
  }
};

TEST_F(SpdReaderTest, WritesNothingWhereTheMemoryControllerIsMissing) {
  EmptyBoard board;
  core_.handles().Install<BoardHardwareProtocol>(&board);
  EXPECT_EQ(ReadModuleSpd(0xA1).status(), EFI_DEVICE_ERROR);
  board.config_device = 0x20248086;
  EXPECT_EQ(ReadModuleSpd(0xC2).status(), EFI_DEVICE_ERROR);
  EXPECT_EQ(board.writes, 0u);
}

}  // namespace
}  // namespace parlen
