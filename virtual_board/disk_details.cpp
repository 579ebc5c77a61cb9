#include "virtual_board/disk_details.h"

#include <array>

#include "platform/ata_identity.h"
#include "platform/print.h"
#include "uefi/ata_pass_thru.h"
#include "uefi/services.h"

namespace parlen::virtual_board {
namespace {

constexpr char kNotKnown[] = "N/A";

uint16_t Word(const ATA_IDENTIFY_DATA& identity, size_t index) {
  return reinterpret_cast<const uint16_t*>(&identity)[index];
}

// A word that the drive filled in: neither 0 nor all ones.
bool Valid(uint16_t word) { return word != 0 && word != 0xFFFF; }

// SMART RETURN STATUS: the drive answers in the cylinder registers.
PortSmartState AskSmartStatus(EFI_HANDLE controller, uint16_t port, uint16_t multiplier) {
  auto* ata = HandleProtocol<EFI_ATA_PASS_THRU_PROTOCOL>(controller);
  if (!ata) return kSmartUnknown;
  constexpr uint8_t kSmart = 0xB0, kReturnStatus = 0xDA;
  constexpr uint8_t kKeyLow = 0x4F, kKeyHigh = 0xC2, kFailingLow = 0xF4, kFailingHigh = 0x2C;
  EFI_ATA_COMMAND_BLOCK command{};
  command.AtaCommand = kSmart;
  command.AtaFeatures = kReturnStatus;
  command.AtaCylinderLow = kKeyLow;
  command.AtaCylinderHigh = kKeyHigh;
  EFI_ATA_STATUS_BLOCK status{};
  EFI_ATA_PASS_THRU_COMMAND_PACKET packet{};
  packet.Asb = &status;
  packet.Acb = &command;
  packet.Timeout = 30'000'000;  // 3 s
  packet.Protocol = EFI_ATA_PASS_THRU_PROTOCOL_ATA_NON_DATA;
  packet.Length = EFI_ATA_PASS_THRU_LENGTH_NO_DATA_TRANSFER;
  if (Failed(ata->PassThru(ata, port, multiplier, &packet, nullptr))) return kSmartUnknown;
  if (status.AtaCylinderLow == kKeyLow && status.AtaCylinderHigh == kKeyHigh) return kSmartGood;
  if (status.AtaCylinderLow == kFailingLow && status.AtaCylinderHigh == kFailingHigh)
    return kSmartFailing;
  return kSmartUnknown;
}

// The speed that the port's link came up at, from its SATA status register (AHCI BAR 5).
uint8_t LinkGeneration(EFI_PCI_IO_PROTOCOL& pci, uint16_t port) {
  constexpr uint8_t kAhciBar = 5;
  constexpr uint64_t kPorts = 0x100, kPortSize = 0x80, kSataStatus = 0x28;
  constexpr uint32_t kPresentAndUp = 0x3;
  uint32_t status = 0;
  if (port >= 32 || Failed(pci.Mem.Read(&pci, EfiPciIoWidthUint32, kAhciBar,
                                        kPorts + port * kPortSize + kSataStatus, 1, &status)))
    return 0;
  if ((status & 0x0F) != kPresentAndUp) return 0;
  const uint8_t speed = status >> 4 & 0x0F;
  return speed <= 3 ? speed : 0;
}

}  // namespace

void ProbeDiskDetails(EFI_HANDLE controller, EFI_PCI_IO_PROTOCOL& pci, uint16_t port,
                      uint16_t multiplier, PortInfoEntry& entry) {
  constexpr uint16_t kPacketDevice = 0x8000;
  constexpr uint16_t kSmartFeature = 0x0001;
  entry.packet = Word(entry.identity, 0) & kPacketDevice ? 1 : 0;
  entry.link_speed = LinkGeneration(pci, port);
  const uint16_t supported = Word(entry.identity, 82), enabled = Word(entry.identity, 85);
  if (entry.packet || !Valid(supported) || !(supported & kSmartFeature)) {
    entry.smart = kSmartAbsent;
  } else if (!(enabled & kSmartFeature)) {
    entry.smart = kSmartOff;
  } else {
    entry.smart = AskSmartStatus(controller, port, multiplier);
  }
}

std::string DiskSerialText(const PortInfoEntry& entry) {
  std::string serial = AtaText(entry.identity.SerialNo);
  const size_t first = serial.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return serial.substr(first, serial.find_last_not_of(' ') + 1 - first);
}

// In the decimal units that drives are sold by.
std::string DiskSizeText(const PortInfoEntry& entry) {
  const uint64_t bytes = AtaCapacity(entry.identity);
  constexpr uint64_t kMegabyte = 1'000'000, kGigabyte = 1'000'000'000;
  if (bytes >= kGigabyte) return AsciiSPrint("%ldGB", bytes / kGigabyte);
  return AsciiSPrint("%ldMB", bytes / kMegabyte);
}

// The fastest Ultra DMA mode that the drive offers (word 88, valid when word 53 says so).
std::string DiskTransferModeText(const PortInfoEntry& entry) {
  constexpr uint16_t kWord88Valid = 0x0004;
  const uint16_t modes = Word(entry.identity, 88) & 0x7F;
  if (!(Word(entry.identity, 53) & kWord88Valid) || modes == 0) return kNotKnown;
  int fastest = 6;
  while (!(modes >> fastest & 1)) --fastest;
  return AsciiSPrint("%d", fastest);
}

// The drive's fastest SATA generation (word 76), or else the one its link came up at.
std::string DiskSpeedText(const PortInfoEntry& entry) {
  constexpr std::array<const char*, 4> kSpeeds = {kNotKnown, "1.5Gb/s", "3.0Gb/s", "6.0Gb/s"};
  const uint16_t capabilities = entry.identity.SerialAtaCapabilities;
  uint8_t generation = entry.link_speed <= 3 ? entry.link_speed : 0;
  if (Valid(capabilities)) {
    for (uint8_t bit = 3; bit >= 1; --bit) {
      if (capabilities >> bit & 1) {
        generation = bit;
        break;
      }
    }
  }
  return kSpeeds[generation];
}

std::string DiskSmartText(const PortInfoEntry& entry) {
  switch (entry.smart) {
    case kSmartGood:
      return "Good";
    case kSmartFailing:
      return "Failing";
    case kSmartOff:
      return "Disabled";
    case kSmartAbsent:
      return "Not Supported";
    default:
      return kNotKnown;
  }
}

}  // namespace parlen::virtual_board
