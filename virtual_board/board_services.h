// The services of the board's other drivers that the setup driver's board hooks call, one file
// each. Each keeps its state in NVRAM or in a module record, as the real driver would.
#pragma once

#include <cstdint>

#include "platform/bytes.h"

namespace parlen::virtual_board {

// CMOS tokens live in NVRAM variables "Cmos%04X" of the virtual board, one byte each; a missing
// one reads 0.
void InstallCmosAccess();
// The guard's record comes from the variable "BootFailureRecord" and is forgotten once a loader
// is about to start.
void InstallBootFailureGuard();
void InstallPlatformRecord();
void InstallClockGenerator();
void InstallBootNotify();
// Copies into the BIOS area and says so on the serial console.
void InstallLegacyRegion();
// The AHCI disks of the machine; the disk behind the switched power rail only while it is on.
void InstallPortInfo();
void InstallIdlevaultData();
// A remote request for setup is the variable "RemoteSetupRequest", used once. A request for the
// engine's menu is told on the serial console when a loader is about to start.
void InstallManagementEngine();
// Tells each reset on the serial console, with its type and, for a platform-specific one, its
// reason and GUID.
void InstallResetLog();
// The board's own "HLFT" table, published through the firmware's ACPI tables.
void InstallAcpiSupport();

// For tests: the clock generator's two channels, and the ACPI tables as published last.
struct ClockChannelState {
  uint32_t value = 0;
  uint8_t setting = 0;
  uint32_t mode = 0;
  unsigned writes = 0;
};
ClockChannelState& ClockChannel(uint32_t channel);
ByteView PublishedHlftTable();

}  // namespace parlen::virtual_board
