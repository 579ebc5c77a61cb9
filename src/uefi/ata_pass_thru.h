// The UEFI standard's ATA pass-through: commands to a drive on an ATA or AHCI controller.
#pragma once

#include "uefi/types.h"

namespace parlen {

struct [[gnu::packed]] EFI_ATA_COMMAND_BLOCK {
  uint8_t Reserved1[2];
  uint8_t AtaCommand;
  uint8_t AtaFeatures;
  uint8_t AtaSectorNumber;
  uint8_t AtaCylinderLow;
  uint8_t AtaCylinderHigh;
  uint8_t AtaDeviceHead;
  uint8_t AtaSectorNumberExp;
  uint8_t AtaCylinderLowExp;
  uint8_t AtaCylinderHighExp;
  uint8_t AtaFeaturesExp;
  uint8_t AtaSectorCount;
  uint8_t AtaSectorCountExp;
  uint8_t Reserved2[6];
};
static_assert(sizeof(EFI_ATA_COMMAND_BLOCK) == 20);

struct [[gnu::packed]] EFI_ATA_STATUS_BLOCK {
  uint8_t Reserved1[2];
  uint8_t AtaStatus;
  uint8_t AtaError;
  uint8_t AtaSectorNumber;
  uint8_t AtaCylinderLow;
  uint8_t AtaCylinderHigh;
  uint8_t AtaDeviceHead;
  uint8_t AtaSectorNumberExp;
  uint8_t AtaCylinderLowExp;
  uint8_t AtaCylinderHighExp;
  uint8_t Reserved2;
  uint8_t AtaSectorCount;
  uint8_t AtaSectorCountExp;
  uint8_t Reserved3[6];
};
static_assert(sizeof(EFI_ATA_STATUS_BLOCK) == 20);

inline constexpr uint8_t EFI_ATA_PASS_THRU_PROTOCOL_ATA_NON_DATA = 0x02;
inline constexpr uint8_t EFI_ATA_PASS_THRU_LENGTH_NO_DATA_TRANSFER = 0x00;

struct EFI_ATA_PASS_THRU_COMMAND_PACKET {
  EFI_ATA_STATUS_BLOCK* Asb;
  EFI_ATA_COMMAND_BLOCK* Acb;
  uint64_t Timeout;  // in units of 100 ns
  void* InDataBuffer;
  void* OutDataBuffer;
  uint32_t InTransferLength;
  uint32_t OutTransferLength;
  uint8_t Protocol;
  uint8_t Length;
};

struct EFI_ATA_PASS_THRU_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("1D3DE7F0-0807-424F-AA69-11A54E19A46F");

  void* Mode;
  EFI_STATUS(EFIAPI* PassThru)
  (EFI_ATA_PASS_THRU_PROTOCOL* This, uint16_t Port, uint16_t PortMultiplierPort,
   EFI_ATA_PASS_THRU_COMMAND_PACKET* Packet, EFI_EVENT Event);
  void* PortAndDeviceServices[6];
};

}  // namespace parlen
