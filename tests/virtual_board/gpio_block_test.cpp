#include "virtual_board/chips/gpio_block.h"

#include <gtest/gtest.h>

#include "host/core.h"
#include "platform/hardware.h"
#include "platform/variables.h"
#include "virtual_board/chipset.h"
#include "virtual_board/settings.h"

namespace parlen::virtual_board {
namespace {

using Access = GpioBlock::Access;

class GpioBlockTest : public testing::Test {
 protected:
  GpioBlockTest() { InstallChipset(); }

  static void SetBits(uint16_t port, uint8_t bits) {
    WritePort<uint8_t>(port, ReadPort<uint8_t>(port) | bits);
  }
  static void ClearBits(uint16_t port, uint8_t bits) {
    WritePort<uint8_t>(port, ReadPort<uint8_t>(port) & ~bits);
  }

  host::Core core_;
};

TEST_F(GpioBlockTest, TheForcePowerSequenceDrivesPin28HighAndItsEndLowersIt) {
  Gpio().StartTrace();
  SetBits(0x503, 0x10);
  ClearBits(0x507, 0x10);
  EXPECT_FALSE(Gpio().DrivesHigh(GpioBlock::kThunderboltPowerPin));  // an output, still low
  SetBits(0x50F, 0x10);
  EXPECT_TRUE(Gpio().DrivesHigh(GpioBlock::kThunderboltPowerPin));
  EXPECT_EQ(ReadPort<uint32_t>(0x50C) & 1u << 28, 1u << 28);
  ClearBits(0x50F, 0x10);
  EXPECT_FALSE(Gpio().DrivesHigh(GpioBlock::kThunderboltPowerPin));
  const std::vector<Access> expected = {
      {false, 0x503, 0x00}, {true, 0x503, 0x10},  {false, 0x507, 0xFF}, {true, 0x507, 0xEF},
      {false, 0x50F, 0x00}, {true, 0x50F, 0x10},  {false, 0x50C, 0xAC}, {false, 0x50D, 0x02},
      {false, 0x50E, 0x00}, {false, 0x50F, 0x10}, {false, 0x50F, 0x10}, {true, 0x50F, 0x00}};
  EXPECT_EQ(Gpio().trace(), expected);
  EXPECT_EQ(Gpio().refused(), 0u);
}

// The board's pins as the readers of the block expect them after power-on: the presence detects
// and the lane switch pulled high, the board started from chip A, the cards strap off.
TEST_F(GpioBlockTest, InputsReadTheBoardsSignalsAndNativePinsReadZero) {
  EXPECT_EQ(ReadPort<uint32_t>(0x50C), 0x2ACu);
  EXPECT_EQ(ReadPort<uint32_t>(0x538), 0u);
  EXPECT_EQ(ReadPort<uint32_t>(0x548), 0xA0u);
  EXPECT_EQ(std::pair(Gpio().Decodes(0x4FF), Gpio().Decodes(0x550)), std::pair(false, false));
  Gpio().SetSignal(7, false);
  Gpio().SetSignal(71, false);
  Gpio().SetSignal(40, true);
  Gpio().SetSignal(30, true);  // a native pin: its signal does not reach the level register
  EXPECT_EQ(ReadPort<uint32_t>(0x50C), 0x22Cu);
  EXPECT_EQ(ReadPort<uint32_t>(0x538), 0x100u);
  EXPECT_EQ(ReadPort<uint32_t>(0x548), 0x20u);
}

TEST_F(GpioBlockTest, RefusesWritesToInputsNativePinsMissingPinsAndOtherBytes) {
  struct Case {
    uint16_t port;
    uint8_t value;
    uint8_t reads_after;
  };
  const Case cases[] = {
      {0x50C, 0x00, 0xAC},  // the presence inputs keep their signals
      {0x50F, 0x40, 0x00},  // pin 30 is native
      {0x542, 0xFF, 0x00},  // the last bank has pins 64 to 75 only
      {0x549, 0x30, 0x00},
      {0x518, 0xFF, 0x00},  // the blink register is not part of this block's model
      {0x54F, 0x01, 0x00},
  };
  unsigned refused = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    WritePort<uint8_t>(c.port, c.value);
    EXPECT_EQ(ReadPort<uint8_t>(c.port), c.reads_after);
    EXPECT_EQ(Gpio().refused(), ++refused);
  }
  // Writing back what a register reads is no refusal.
  WritePort<uint32_t>(0x50C, ReadPort<uint32_t>(0x50C));
  EXPECT_EQ(Gpio().refused(), refused);
}

TEST(GpioBoardSetting, GivesTheSignalsAtPowerOn) {
  host::Core core;
  // Chip A, a card in every slot, the shared lanes to the M.2 socket.
  const std::array<uint32_t, 3> signals = {0x20, 0, 0x20};
  WriteVariable(u"GpioSignals", kVirtualBoardGuid, kStoredBootVariable, BytesOf(signals));
  InstallChipset();
  EXPECT_EQ(ReadPort<uint32_t>(0x50C), 0x20u);
  EXPECT_EQ(ReadPort<uint32_t>(0x548), 0x20u);
}

}  // namespace
}  // namespace parlen::virtual_board
