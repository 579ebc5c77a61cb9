/*
 * Checks on a virtual chipset that selecting a flash chip moves both the memory window and the
 * controller to it, and that the version number follows from the identity record. Both chips share
 * one buffer, A in the lower half and B in the upper, so a planted byte shows which chip answers.
 */
#include "board/flash_support.h"

#include <gtest/gtest.h>

#include "host/core.h"
#include "platform/hardware.h"
#include "platform/spi_flash.h"
#include "uefi/services.h"
#include "uefi/vendor/firmware_id.h"
#include "virtual_board/chipset.h"
#include "virtual_board/spi_controller.h"

namespace parlen {
namespace {

using virtual_board::FlashChip;
using virtual_board::kFlashChipSize;

TEST(FlashSupport, TheChipSelectsSwitchTheWindowAndTheControllerBetweenTheChips) {
  host::Core core;
  virtual_board::InstallChipset();
  Bytes chips(2 * kFlashChipSize, 0xFF);
  virtual_board::AttachFlashChips(chips);
  chips[kFlashChipSize + 0x10] = 0x5B;

  SelectFlashChipB();
  EXPECT_EQ(virtual_board::SelectedFlashChip(), FlashChip::kB);
  EXPECT_EQ(ReadMmio<uint8_t>(kFlashWindowBase + 0x10), 0x5B);
  DetectFlashPart();
  ASSERT_TRUE(SpiFlashDevice());
  // The erase addresses the window while B is selected, so the byte in the upper half returns to
  // 0xFF, the erased state of flash.
  ASSERT_TRUE(SpiFlashEraseBlock(kFlashWindowBase));
  EXPECT_EQ(chips[kFlashChipSize + 0x10], 0xFF);

  chips[0x10] = 0xA0;
  SelectFlashChipA();
  EXPECT_EQ(virtual_board::SelectedFlashChip(), FlashChip::kA);
  EXPECT_EQ(ReadMmio<uint8_t>(kFlashWindowBase + 0x10), 0xA0);
  // Before a reset the GPIO leaves the select pins alone.
  SetSioGpioBeforeFlashReset();
  EXPECT_EQ(virtual_board::SelectedFlashChip(), FlashChip::kA);
}

TEST(FlashSupport, TheVersionNumberTakesTheSuffixAsASignedByte) {
  host::Core core;
  EXPECT_EQ(GetBiosVersionNumber(), 0U);
  FirmwareIdRecord record{};
  record.identity.major = 3;
  record.identity.minor = 10;
  record.identity.suffix = 0xFF;
  EFI_HANDLE handle = nullptr;
  ASSERT_FALSE(Failed(InstallProtocol(handle, &record)));
  // 0xFF counts as -1 and borrows from the minor number: 0x30A00 - 1 = 0x309FF.
  EXPECT_EQ(GetBiosVersionNumber(), (3U << 16 | 10U << 8) - 1);
}

}  // namespace
}  // namespace parlen
