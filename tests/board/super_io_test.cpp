/*
 * Runs the Super I/O access functions against a simulated chip and checks both the port traffic
 * they cause and the state they leave. The chip takes a register number at port 0x2E and its data
 * at 0x2F, and a logical device has to be selected before its registers are used. The last test
 * talks to the hardware monitor directly through ports 0x295 and 0x296, where register 0x4E picks
 * the bank.
 */
#include "board/super_io.h"

#include <gtest/gtest.h>

#include "host/core.h"
#include "platform/hardware.h"
#include "virtual_board/chips/hardware_monitor.h"
#include "virtual_board/chips/super_io.h"
#include "virtual_board/chipset.h"

namespace parlen {
namespace {

using Access = virtual_board::SuperIoChip::Access;
using virtual_board::SuperIo;

class SuperIoTest : public testing::Test {
 protected:
  // core_ is already constructed when this body runs, so the chipset is installed into a live
  // core.
  SuperIoTest() { virtual_board::InstallChipset(); }

  host::Core core_;
};

// Each access in a pair of its own: 0x87 0x87 index, data, 0xAA.
std::vector<Access> Pair(uint8_t reg, bool write, uint8_t value) {
  // Only the data access can be a read, and its value is then what the chip returned; the keys and
  // the register number are written either way.
  return {{true, 0x2E, 0x87},
          {true, 0x2E, 0x87},
          {true, 0x2E, reg},
          {write, 0x2F, value},
          {true, 0x2E, 0xAA}};
}

// Changing bits takes two pairs, a read and a write: 0xFF without 0x02 goes back as 0xFD, and 0x00
// with 0x80 as 0x80.
TEST_F(SuperIoTest, WrapsEveryAccessInItsOwnPairAndWritesBackInTheNext) {
  SuperIo().StartTrace();
  SelectSioDevice(0x08);
  ClearSioBits(0xF0, 0x02);
  SetSioBits(0x30, 0x80);
  std::vector<Access> expected;
  for (const auto& pair : {Pair(0x07, true, 0x08), Pair(0xF0, false, 0xFF), Pair(0xF0, true, 0xFD),
                           Pair(0x30, false, 0x00), Pair(0x30, true, 0x80)}) {
    expected.insert(expected.end(), pair.begin(), pair.end());
  }
  EXPECT_EQ(SuperIo().trace(), expected);
  EXPECT_EQ(SuperIo().Register(0x08, 0xF0), 0xFD);
  EXPECT_EQ(SuperIo().Register(0x08, 0x30), 0x80);
  EXPECT_EQ(SuperIo().refused(), 0u);
}

TEST_F(SuperIoTest, KeepsEachLogicalDeviceApartAndRefusesTheLockedChip) {
  // The selection has to outlast the exit key, since the write that follows opens a pair of its
  // own.
  SelectSioDevice(0x09);
  WriteSioRegister(0xE4, 0x06);
  SelectSioDevice(0x0F);
  WriteSioRegister(0xE4, 0x11);
  EXPECT_EQ(ReadSioRegister(0x07), 0x0F);
  EXPECT_EQ(ReadSioRegister(0xE4), 0x11);
  SelectSioDevice(0x09);
  EXPECT_EQ(ReadSioRegister(0xE4), 0x06);

  // One entry key, or none, leaves the registers shut.
  WritePort<uint8_t>(0x2E, 0x87);
  WritePort<uint8_t>(0x2E, 0xE4);
  WritePort<uint8_t>(0x2F, 0x00);
  EXPECT_EQ(ReadPort<uint8_t>(0x2F), 0xFF);
  // Two matches the data write and the data read; the value read is 0xFF, and the register keeps
  // its 0x06.
  EXPECT_EQ(SuperIo().refused(), 2u);
  EXPECT_EQ(SuperIo().Register(0x09, 0xE4), 0x06);
}

TEST_F(SuperIoTest, SensesTheStrapOnlyWhileItsPinIsRead) {
  SelectSioDevice(0x07);
  EXPECT_EQ(ReadSioRegister(0xE1) & 0x04, 0);
  // Until this bit is set, the strap's bit reads 0 even though the strap is on.
  SetSioBits(0xE0, 0x04);
  EXPECT_EQ(ReadSioRegister(0xE1) & 0x04, 0x04);
  SuperIo().SetStrap(false);
  EXPECT_EQ(ReadSioRegister(0xE1) & 0x04, 0);
}

TEST_F(SuperIoTest, PowersTheSwitchedDisksWhileThePinIsAnInputOrDrivenHigh) {
  SelectSioDevice(0x08);
  EXPECT_TRUE(SuperIo().DiskPowerOn());
  // Clearing the bit in 0xF0 turns the pin into an output. It then drives the level in 0xF1, which
  // is still high, so power stays on until that bit is cleared too.
  ClearSioBits(0xF0, 0x01);
  EXPECT_EQ(ReadSioRegister(0xF1) & 0x01, 0x01);
  EXPECT_TRUE(SuperIo().DiskPowerOn());
  ClearSioBits(0xF1, 0x01);
  EXPECT_FALSE(SuperIo().DiskPowerOn());
  EXPECT_EQ(ReadSioRegister(0xF1) & 0x01, 0);
  SetSioBits(0xF0, 0x01);  // an input again: the pull-up wins
  EXPECT_TRUE(SuperIo().DiskPowerOn());
}

TEST_F(SuperIoTest, TheHardwareMonitorKeepsItsBanksAndClearsTheCaseFlagOnRequest) {
  const auto select = [](uint8_t bank) {
    WritePort<uint8_t>(0x295, 0x4E);
    WritePort<uint8_t>(0x296, bank);
  };
  const auto read = [](uint8_t reg) {
    WritePort<uint8_t>(0x295, reg);
    return ReadPort<uint8_t>(0x296);
  };
  select(0);
  EXPECT_EQ(read(0x42) & 0x10, 0);  // a plain boot: the case stayed shut
  virtual_board::HardwareMonitor().OpenCase();
  EXPECT_EQ(read(0x42) & 0x10, 0x10);

  // Leaves 0x4E as the chosen register, so the next data write changes the bank instead of a
  // register in bank 1. The bank is then 0x0A, which is why bank 1 has to be selected again.
  select(1);
  WritePort<uint8_t>(0x296, 0x5A);  // register 0x4E is the bank in every bank
  EXPECT_EQ(read(0x4E) & 0x0F, 0x0A);
  select(1);
  WritePort<uint8_t>(0x295, 0x42);
  WritePort<uint8_t>(0x296, 0x33);
  EXPECT_EQ(virtual_board::HardwareMonitor().Register(1, 0x42), 0x33);

  select(0);
  WritePort<uint8_t>(0x295, 0x46);
  WritePort<uint8_t>(0x296, 0x80);
  EXPECT_FALSE(virtual_board::HardwareMonitor().case_opened());
  // Bank 1 holds 0x33 here, with bit 0x10 set, so a read from the wrong bank would fail this
  // check.
  EXPECT_EQ(read(0x42) & 0x10, 0);
}

}  // namespace
}  // namespace parlen
