// What the port service tells of a disk beyond its model: its serial number, size, fastest
// transfer mode, link speed and self-monitoring state, from what the drive and its port say.
#pragma once

#include <string>

#include "uefi/driver_model.h"
#include "uefi/vendor/storage_ports.h"

namespace parlen::virtual_board {

// Asks the drive at that AHCI port for its self-monitoring state, and the port for its link.
void ProbeDiskDetails(EFI_HANDLE controller, EFI_PCI_IO_PROTOCOL& pci, uint16_t port,
                      uint16_t multiplier, PortInfoEntry& entry);

// The texts, from the entry alone.
std::string DiskSerialText(const PortInfoEntry& entry);
std::string DiskSizeText(const PortInfoEntry& entry);
std::string DiskTransferModeText(const PortInfoEntry& entry);
std::string DiskSpeedText(const PortInfoEntry& entry);
std::string DiskSmartText(const PortInfoEntry& entry);

}  // namespace parlen::virtual_board
