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

// What a sound DDR4 EEPROM decodes to; a test fails when the decoder does not take it as one.
Ddr4Module DecodeDdr4(const SpdImage& image) {
  const SpdModule module = DecodeSpd(image);
  EXPECT_TRUE(module.ddr4);
  return module.ddr4.value_or(Ddr4Module{});
}

Ddr4Module DecodeSlot(size_t slot) { return DecodeDdr4(BuildSpdImage(*InstalledModules()[slot])); }

// The bytes with the CRC of their first 126 bytes, where DDR4 keeps it.
SpdImage WithBaseCrc(SpdImage image) {
  const uint16_t crc = SpdCrc(std::span(image).first(126));
  image[126] = static_cast<uint8_t>(crc);
  image[127] = static_cast<uint8_t>(crc >> 8);
  return image;
}

// A DDR4 base block of these bytes, with its type and CRC.
SpdImage Sealed(SpdImage image) {
  image[2] = 0x0C;
  return WithBaseCrc(image);
}

// What decode-dimms of Debian's i2c-tools reports for the virtual board's EEPROMs: size, maximum
// speed and AA-RCD-RP-RAS. It does not read XMP; those values are worked out by hand from the
// profiles' picoseconds.
TEST(SpdTest, DecodesTheBoardsModulesAsDecodeDimmsDoes) {
  const Ddr4Module a1 = DecodeSlot(0);
  EXPECT_EQ(a1.size_mb, 8192u);
  EXPECT_EQ(a1.jedec, (Ddr4Timings{1066, 2133, 15, 15, 15, 36}));
  EXPECT_EQ(a1.xmp1, Ddr4Timings{});
  EXPECT_EQ(a1.xmp_version, 0);
  EXPECT_EQ(ManufacturerName(DecodeSpd(BuildSpdImage(*InstalledModules()[0])).manufacturer),
            u"Samsung ");

  const Ddr4Module a2 = DecodeSlot(1);  // A 4 Gbit x16 module: four devices, not eight.
  EXPECT_EQ(a2.size_mb, 2048u);
  EXPECT_EQ(a2.jedec, (Ddr4Timings{1200, 2400, 17, 17, 17, 39}));

  const Ddr4Module b1 = DecodeSlot(2);
  EXPECT_EQ(b1.size_mb, 16384u);
  EXPECT_EQ(b1.jedec, (Ddr4Timings{1066, 2133, 15, 15, 15, 36}));
  EXPECT_EQ(b1.xmp_version, 0x20);
  EXPECT_EQ(b1.xmp1, (Ddr4Timings{1733, 3466, 16, 18, 18, 38}));
  EXPECT_EQ(b1.xmp2, (Ddr4Timings{1600, 3200, 16, 18, 18, 38}));
}

// The standard's own check value of CRC-16/XMODEM, and what Python's binascii.crc_hqx gives.
TEST(SpdTest, TakesTheCrcOfTheStandard) {
  EXPECT_EQ(SpdCrc(std::span(reinterpret_cast<const uint8_t*>("123456789"), 9)), 0x31C3);
  EXPECT_EQ(SpdCrc(std::array<uint8_t, 126>{}), 0x0000);
  std::array<uint8_t, 126> ones;
  ones.fill(0xFF);
  EXPECT_EQ(SpdCrc(ones), 0x1DA3);
}

// A DDR3-1600 module of Samsung's, whose CRC covers its first 117 bytes (byte 0 bit 7). Taken for
// DDR4, it would run at 76 MHz.
SpdImage Ddr3Module() {
  SpdImage image{};
  constexpr uint8_t kBaseBlock[] = {
      0x92, 0x13, 0x0B, 0x02, 0x04, 0x19, 0x02, 0x02, 0x03, 0x11, 0x01, 0x08, 0x0A, 0x00,
      0xFE, 0x00, 0x69, 0x78, 0x69, 0x30, 0x69, 0x11, 0x18, 0x81, 0x20, 0x08, 0x3C, 0x3C,
      0x00, 0xF0, 0x83, 0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  std::copy(std::begin(kBaseBlock), std::end(kBaseBlock), image.begin());
  image[60] = 0x0F;
  image[61] = 0x11;
  image[62] = 0x45;
  image[117] = 0x80;  // Samsung: bank 1,
  image[118] = 0xCE;  // id 0x4E with its parity bit.
  image[119] = 0x02;
  image[120] = 0x13;
  image[121] = 0x2B;
  image[122] = 0x8A;  // The serial number, where DDR4 keeps fine corrections.
  image[123] = 0x3E;
  image[124] = 0x51;
  image[125] = 0x0C;
  image[126] = 0x64;
  image[127] = 0xB2;
  return image;
}

TEST(SpdTest, TellsOnlyTheMakerOfAModuleThatIsNoSoundDdr4One) {
  const SpdImage sound = BuildSpdImage(*InstalledModules()[0]);
  SpdImage erased;
  erased.fill(0xFF);
  SpdImage ddr5{};  // 32 Gbit x8 dies in two ranks. Its maker lies beyond the first 512 bytes.
  for (const auto& [offset, value] : {std::pair{0, 0x30},
                                      {1, 0x10},
                                      {2, 0x12},
                                      {3, 0x02},
                                      {4, 0x06},
                                      {6, 0x06},
                                      {234, 0x09},
                                      {235, 0x21}}) {
    ddr5[offset] = static_cast<uint8_t>(value);
  }
  SpdImage slow_taa = sound;
  slow_taa[24] = 0xF0;  // 30 ns: CL 32 if it were taken.
  SpdImage crc_turned = sound;
  std::swap(crc_turned[126], crc_turned[127]);
  SpdImage damaged_ddr3 = Ddr3Module();
  damaged_ddr3[18] = 0x60;  // tAA, under the CRC
  SpdImage crc_of_ddr3 = Sealed(sound);
  crc_of_ddr3[2] = 0x0B;
  // A DDR3 module whose CRC covers bytes 0 to 125, as DDR4's does: only its type tells it apart.
  SpdImage ddr3_whole_crc = Ddr3Module();
  ddr3_whole_crc[0] = 0x12;
  ddr3_whole_crc = WithBaseCrc(ddr3_whole_crc);
  struct Case {
    const char* what;
    SpdImage image;
    uint8_t maker;
  };
  for (const Case& c :
       {Case{"DDR3", Ddr3Module(), 0xCE}, Case{"DDR3 damaged", damaged_ddr3, 0},
        Case{"DDR3, CRC over the whole base block", ddr3_whole_crc, 0xCE},
        Case{"erased", erased, 0}, Case{"DDR5", ddr5, 0}, Case{"tAA damaged", slow_taa, 0xCE},
        Case{"CRC high byte first", crc_turned, 0xCE},
        Case{"DDR3 type, DDR4 bytes", crc_of_ddr3, 0}}) {
    const SpdModule module = DecodeSpd(c.image);
    EXPECT_FALSE(module.ddr4) << c.what;
    EXPECT_EQ(module.manufacturer, c.maker) << c.what;
  }
}

TEST(SpdTest, RoundsClocksToTheRatesThatModulesAreSoldAs) {
  EXPECT_EQ(ComputeDdr4Timings({938, 13750, 13750, 13750, 33000}),
            (Ddr4Timings{1066, 2133, 15, 15, 15, 36}));
  EXPECT_EQ(ComputeDdr4Timings({750, 13500, 13500, 13500, 32000}),
            (Ddr4Timings{1333, 2666, 18, 18, 18, 43}));
  EXPECT_EQ(ComputeDdr4Timings({0, 13500, 13500, 13500, 32000}), Ddr4Timings{});
  struct Case {
    uint32_t tck, clock_mhz, data_rate;
  };
  for (const Case& c : {
           Case{1500, 667, 1333},  // 666 MHz by division; no sold DDR4 rate is near.
           Case{682, 1466, 2933},  // 2932.6 MT/s
           Case{600, 1666, 3333}, Case{555, 1800, 3600},  // 3603.6, 0.1 % off
           Case{536, 1866, 3733}, Case{469, 2133, 4266}, Case{577, 1733, 3466},
           Case{834, 1200, 2400},  // 2398.1, 0.08 % off
           Case{836, 1196, 2392},  // 2392.3, 0.3 % off: as the clock gives it
           Case{700, 1428, 2856},  // Between 2800 and 2933.
       }) {
    const Ddr4Timings timings = ComputeDdr4Timings({c.tck, 15000, 15000, 15000, 36000});
    EXPECT_EQ(timings.clock_mhz, c.clock_mhz) << c.tck;
    EXPECT_EQ(timings.data_rate, c.data_rate) << c.tck;
  }
}

// The memory standard's rounding of SPD times: clocks = (ps x 1000 / tCK + 974) / 1000.
TEST(SpdTest, RoundsLatenciesAsTheStandardRoundsSpdTimes) {
  struct Case {
    uint32_t tck, time, clocks;
  };
  for (const Case& c : {
           Case{833, 14166, 17},  // DDR4-2400 CL17: 17.006 clocks as stored.
           Case{555, 8888, 16},   // DDR4-3600 CL16: 16.014.
           Case{938, 13750, 15},  // 14.66
           Case{750, 13500, 18},  // Exactly 18.
           Case{1000, 15025, 15},
           Case{1000, 15026, 16},
       }) {
    const Ddr4Timings timings = ComputeDdr4Timings({c.tck, c.time, c.time, c.time, c.time});
    EXPECT_EQ(timings, (Ddr4Timings{timings.clock_mhz, timings.data_rate, c.clocks, c.clocks,
                                    c.clocks, c.clocks}))
        << c.tck << " " << c.time;
  }

  // Such a module's EEPROM: DDR4-2400 17-17-17-39, with an XMP profile of DDR4-3600 16-16-16-36.
  constexpr virtual_board::ModuleProfile k2400{
      .rate = 2400, .tck = 833, .taa = 14166, .trcd = 14166, .trp = 14166, .tras = 32000};
  constexpr virtual_board::ModuleProfile k3600{
      .rate = 3600, .tck = 555, .taa = 8888, .trcd = 8888, .trp = 8888, .tras = 19875};
  const virtual_board::MemoryModule module{
      .maker = 0xCD, .density = 0x85, .organisation = 0x01, .jedec = k2400, .xmp1 = k3600};
  const Ddr4Module decoded = DecodeDdr4(BuildSpdImage(module));
  EXPECT_EQ(decoded.jedec, (Ddr4Timings{1200, 2400, 17, 17, 17, 39}));
  EXPECT_EQ(decoded.xmp1, (Ddr4Timings{1800, 3600, 16, 16, 16, 36}));
}

TEST(SpdTest, TakesTheFineCorrectionAsSigned) {
  SpdImage image{};
  image[18] = 8;      // 1000 ps
  image[125] = 0xC2;  // -62 ps
  image[24] = 110;    // 13.75 ns
  EXPECT_EQ(DecodeDdr4(Sealed(image)).jedec.clock_mhz, 1066u);
  EXPECT_EQ(DecodeDdr4(Sealed(image)).jedec.cl, 15u);  // 14.66 clocks, rounded up.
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
    EXPECT_EQ(DecodeDdr4(Sealed(image)).size_mb, c.size_mb)
        << int{c.package} << " " << int{c.organisation};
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
  const Ddr4Module module = DecodeDdr4(image);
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
    EXPECT_EQ(DecodeSpd(*read).ddr4->jedec, DecodeSpd(whole).ddr4->jedec);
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
