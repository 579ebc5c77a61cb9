#include "virtual_board/disk_details.h"

#include <gtest/gtest.h>

#include <cstring>

namespace parlen::virtual_board {
namespace {

// IDENTIFY DEVICE data as the ATA standard lays it out, with its texts' bytes swapped in words.
struct Drive {
  PortInfoEntry entry{};

  uint16_t& word(size_t index) { return reinterpret_cast<uint16_t*>(&entry.identity)[index]; }
  void Text(size_t first_word, const char* text) {
    for (size_t i = 0; text[i]; ++i)
      reinterpret_cast<char*>(&entry.identity)[first_word * 2 + (i ^ 1)] = text[i];
  }
};

TEST(DiskDetails, TextsFollowTheDrivesOwnAnswer) {
  Drive disk;
  disk.Text(10, "    S3Z9NB0K123456W  ");  // the serial number is right-aligned in its 20 bytes
  disk.word(53) = 0x0006;                  // words 64-70 and 88 are valid
  disk.word(88) = 0x207F;                  // modes 0-6, mode 5 in use
  disk.word(76) = 0x010E;                  // the first three SATA generations, and NCQ
  disk.word(83) = 1u << 10;                // 48-bit addressing
  disk.word(100) = 0x6DB0;                 // 976,776,624 sectors: a 500 GB disk
  disk.word(101) = 0x3A38;
  disk.word(82) = disk.word(85) = 0x0001;
  disk.entry.smart = kSmartGood;
  EXPECT_EQ(DiskSerialText(disk.entry), "S3Z9NB0K123456W");
  EXPECT_EQ(DiskSizeText(disk.entry), "500GB");
  EXPECT_EQ(DiskTransferModeText(disk.entry), "6");
  EXPECT_EQ(DiskSpeedText(disk.entry), "6.0Gb/s");
  EXPECT_EQ(DiskSmartText(disk.entry), "Good");

  // 4 KiB logical sectors (word 106, words 117-118 in words).
  disk.word(106) = 0x5000;
  disk.word(117) = 2048;
  disk.word(100) = 0x4000;  // 0x3A384000 sectors of 4 KiB
  EXPECT_EQ(DiskSizeText(disk.entry), "4000GB");
}

TEST(DiskDetails, WhatADriveDoesNotTellIsNotMadeUp) {
  Drive old;
  old.word(60) = 0x8000;  // 32,768 sectors of 512 bytes in 28-bit addressing
  old.word(88) = 0x003F;  // without word 53's flag: not to be trusted
  old.entry.link_speed = 2;
  old.entry.smart = kSmartOff;
  EXPECT_EQ(DiskSerialText(old.entry), "");
  EXPECT_EQ(DiskSizeText(old.entry), "16MB");
  EXPECT_EQ(DiskTransferModeText(old.entry), "N/A");
  EXPECT_EQ(DiskSpeedText(old.entry), "3.0Gb/s");  // word 76 empty: the link's own speed
  EXPECT_EQ(DiskSmartText(old.entry), "Disabled");

  old.entry.link_speed = 0;
  old.entry.smart = kSmartUnknown;
  EXPECT_EQ(DiskSpeedText(old.entry), "N/A");
  EXPECT_EQ(DiskSmartText(old.entry), "N/A");
}

}  // namespace
}  // namespace parlen::virtual_board
