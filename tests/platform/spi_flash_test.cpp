#include "platform/spi_flash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "host/core.h"
#include "platform/hardware.h"
#include "virtual_board/chipset.h"
#include "virtual_board/spi_controller.h"

namespace parlen {
namespace {

using virtual_board::FlashChip;

TEST(SpiParts, AreNamedAndShapedByTheirJedecIds) {
  struct Case {
    uint32_t id;
    std::string_view name;
    uint32_t capacity;
    uint32_t erase_size;
    uint8_t erase_opcode;
    uint32_t program_unit;
  };
  for (const Case& want : {
           Case{0x1840EF, "Winbond 25X/Q Series", 16 << 20, 4096, 0x20, 256},
           Case{0x190201, "Spansion 25FL Series", 14 << 20, 65536, 0xD8, 256},
           Case{0x182020, "STM/Micron/Numonyx 25P Series", 16 << 20, 262144, 0xD8, 256},
           Case{0x172020, "STM/Micron/Numonyx 25P Series", 8 << 20, 65536, 0xD8, 256},
           Case{0x4325BF, "SST 25VF Series", 8 << 20, 4096, 0x20, 256},
           Case{0x4125BF, "SST 25VF Series", 2 << 20, 4096, 0x20, 1},
           Case{0x16218C, "ESMT 25L B Series", 4 << 20, 4096, 0x20, 1},
           Case{0x138989, "Intel/Numonyx 25F160/320", 8 << 20, 65536, 0xD8, 256},
           Case{0x00481F, "ATMEL 26DF641/25DF641", 8 << 20, 4096, 0x20, 256},
           Case{0x0080BF, "SST 25LF080", 1 << 20, 4096, 0x20, 1},
       }) {
    SCOPED_TRACE(want.name);
    const auto part = LookUpSpiPart(want.id);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->name, want.name);
    EXPECT_EQ(part->capacity, want.capacity);
    EXPECT_EQ(part->erase_size, want.erase_size);
    EXPECT_EQ(part->commands.opcodes[spi::kEraseIndex].code, want.erase_opcode);
    EXPECT_EQ(part->program_unit, want.program_unit);
  }
  EXPECT_EQ(LookUpSpiPart(0x16218C)->commands.opcodes[spi::kSecondPrefixIndex].code, 0);
  EXPECT_EQ(LookUpSpiPart(0x16208C)->commands.opcodes[spi::kSecondPrefixIndex].code, 0x50);
  EXPECT_FALSE(LookUpSpiPart(0xFFFFFF));
  EXPECT_FALSE(LookUpSpiPart(0x1812AB));
}

// The driver over the controller model, with both chips.
class SpiFlash : public testing::Test {
 protected:
  SpiFlash() : chips_(2 * virtual_board::kFlashChipSize, 0xFF) {
    virtual_board::InstallChipset();
    virtual_board::AttachFlashChips(chips_);
  }

  bool Identify() {
    return std::ranges::any_of(kSpiIdentifyList, [](SpiIdentify identify) { return identify(); });
  }
  size_t cycles() const { return virtual_board::SpiControllerStatistics().cycles; }
  std::span<uint8_t> chip(FlashChip which) {
    return std::span(chips_).subspan(which == FlashChip::kA ? 0 : virtual_board::kFlashChipSize,
                                     virtual_board::kFlashChipSize);
  }

  host::Core core_;
  Bytes chips_;
};

TEST_F(SpiFlash, ErasesProgramsAcrossAPageAtAnOddAddressAndReadsBack) {
  ASSERT_TRUE(Identify());
  EXPECT_EQ(SpiFlashDevice()->name, "Winbond 25X/Q Series");
  std::ranges::fill(chip(FlashChip::kA).subspan(0x1000, 0x2000), 0);
  constexpr uint32_t kBlock = kFlashWindowBase + 0x1000;
  EXPECT_FALSE(SpiFlashIsErased(kBlock));
  ASSERT_TRUE(SpiFlashEraseBlock(kBlock));
  EXPECT_TRUE(SpiFlashIsErased(kBlock));
  // The next block was left alone.
  EXPECT_EQ(chip(FlashChip::kA)[0x2000], 0);

  Bytes data(300);
  std::iota(data.begin(), data.end(), uint8_t{7});
  constexpr uint32_t kOdd = kBlock + 0xF1;  // across the page boundary at 0x1100
  ASSERT_TRUE(SpiFlashProgramAll(kOdd, data));
  EXPECT_TRUE(std::ranges::equal(chip(FlashChip::kA).subspan(0x10F1, data.size()), data));
  Bytes back(data.size());
  ASSERT_TRUE(SpiFlashReadAll(kOdd, back));
  EXPECT_EQ(back, data);
  EXPECT_TRUE(SpiFlashVerify(kOdd, data));
  EXPECT_TRUE(virtual_board::SpiControllerStatistics().refusals.empty());

  // Programming only clears bits: the same place again with other bytes does not read back.
  Bytes other(data.size(), 0xF0);
  EXPECT_FALSE(SpiFlashProgramAll(kOdd, other));
  // Chip B was never touched.
  EXPECT_TRUE(std::ranges::all_of(chip(FlashChip::kB), [](uint8_t byte) { return byte == 0xFF; }));
}

TEST_F(SpiFlash, ReadsStopAtThePageEndAndBlankChunksSendNoCycle) {
  ASSERT_TRUE(Identify());
  chip(FlashChip::kA)[0xF0] = 0x12;
  Bytes buffer(64);
  EXPECT_EQ(SpiFlashRead(kFlashWindowBase + 0xF0, buffer), 16U);
  EXPECT_EQ(buffer[0], 0x12);

  const size_t before = cycles();
  EXPECT_EQ(SpiFlashProgram(kFlashWindowBase + 0x100, Bytes(64, 0xFF)), 64U);
  EXPECT_EQ(cycles(), before);
}

TEST_F(SpiFlash, TheModelRefusesWritesWithoutWriteEnableAndTheDriverSeesIt) {
  ASSERT_TRUE(Identify());
  // A program cycle without the atomic prefix: no write-enable.
  WriteMmio<uint32_t>(kSpiControllerBase + spi::kFaddr, 0);
  WriteMmio<uint16_t>(kSpiControllerBase + spi::kSsfc, 0x4002);
  EXPECT_TRUE(ReadMmio<uint8_t>(kSpiControllerBase + spi::kSsfs) & spi::kSsfsError);
  EXPECT_EQ(virtual_board::SpiControllerStatistics().refusals.size(), 1U);
  EXPECT_EQ(chip(FlashChip::kA)[0], 0xFF);

  // An unknown part, or none at all, is not identified.
  ForgetSpiFlashDevice();
  virtual_board::SetFlashPartId(0x1234AB);
  EXPECT_FALSE(Identify());
  virtual_board::SetFlashPartId(virtual_board::kDefaultFlashPartId);
  virtual_board::AttachFlashChips({});
  EXPECT_FALSE(Identify());
  EXPECT_FALSE(SpiFlashDevice());
}

}  // namespace
}  // namespace parlen
