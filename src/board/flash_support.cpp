#include "board/flash_support.h"

#include <algorithm>

#include "board/super_io.h"
#include "platform/hardware.h"
#include "platform/spi_flash.h"
#include "uefi/services.h"
#include "uefi/vendor/firmware_id.h"

namespace parlen {
namespace {

constexpr uint16_t kSmiEnableHigh = kAcpiIoBase + 0x32;  // bits 16-23 of the SMI-enable register
constexpr uint8_t kSmiSource = 0x02;
constexpr uint16_t kPm1Status = kAcpiIoBase;
constexpr uint16_t kPm1Enable = kAcpiIoBase + 2;
constexpr uint16_t kPowerButtonAndGlobal = 0x0120;
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kKeyboardCommand = 0x64;
constexpr uint8_t kKeyboardDisable = 0xAD;
constexpr uint8_t kKeyboardEnable = 0xAE;
constexpr uint16_t kInterruptMask = 0x21;
constexpr uint8_t kKeyboardInterrupt = 0x02;

constexpr uint8_t kChipSelectDevice = 0x0F;
constexpr uint8_t kChipSelectControl = 0xE2;
constexpr uint8_t kFlashGpioDevice = 0x09;
constexpr uint8_t kFlashGpioActivate = 0x02;
constexpr uint8_t kFlashGpioMode = 0xE4;
constexpr uint8_t kChipSelectPins = 0xE5;
constexpr uint8_t kSelectBits = 0x06;
constexpr uint8_t kChipAPin = 0x02;
constexpr uint8_t kChipBPin = 0x04;
constexpr uint8_t kGpioEnable = 0x80;
constexpr uint8_t kResetPin = 0x02;

bool KeyboardControllerPresent() { return ReadPort<uint8_t>(kKeyboardData) != 0xFF; }

void AcknowledgePowerEvents() { WritePort<uint16_t>(kPm1Status, ReadPort<uint16_t>(kPm1Status)); }

void SelectFlashChip(uint8_t on, uint8_t off) {
  SelectSioDevice(kChipSelectDevice);
  ClearSioBits(kChipSelectControl, kSelectBits);
  SelectSioDevice(kFlashGpioDevice);
  SetSioBits(super_io::kActivate, kFlashGpioActivate);
  ClearSioBits(kFlashGpioMode, kSelectBits);
  SetSioBits(kChipSelectPins, on);
  ClearSioBits(kChipSelectPins, off);
}

}  // namespace

void DetectFlashPart() {
  if (SpiFlashDevice()) return;
  std::ranges::any_of(kSpiIdentifyList, [](SpiIdentify identify) { return identify(); });
}

void SelectFlashChipA() { SelectFlashChip(kChipAPin, kChipBPin); }
void SelectFlashChipB() { SelectFlashChip(kChipBPin, kChipAPin); }

void SetSioGpioBeforeFlashReset() {
  SelectSioDevice(super_io::kGpioDevice);
  SetSioBits(super_io::kActivate, kGpioEnable);
  ClearSioBits(super_io::kGpioInput, kResetPin);
  ClearSioBits(super_io::kGpioLevel, kResetPin);
}

void DisableKeyboard() {
  SetPortBits(kSmiEnableHigh, kSmiSource, false);
  if (!KeyboardControllerPresent()) return;
  WritePort<uint8_t>(kKeyboardCommand, kKeyboardDisable);
  SetPortBits(kInterruptMask, kKeyboardInterrupt, true);
}

void EnableKeyboard() {
  SetPortBits(kSmiEnableHigh, kSmiSource, true);
  if (!KeyboardControllerPresent()) return;
  WritePort<uint8_t>(kKeyboardCommand, kKeyboardEnable);
  SetPortBits(kInterruptMask, kKeyboardInterrupt, false);
}

void DisableInputForFlash() {
  WritePort<uint16_t>(kPm1Enable, ReadPort<uint16_t>(kPm1Enable) & ~kPowerButtonAndGlobal);
  AcknowledgePowerEvents();
  DisableKeyboard();
}

void EnableInputAfterFlash() {
  AcknowledgePowerEvents();
  WritePort<uint16_t>(kPm1Enable, kPowerButtonAndGlobal);
  EnableKeyboard();
}

uint32_t GetBiosVersionNumber() {
  const auto* record = LocateProtocol<FirmwareIdRecord>();
  if (!record) return 0;
  const FirmwareIdentity& identity = record->identity;
  return (uint32_t{identity.major} << 16 | uint32_t{identity.minor} << 8) +
         static_cast<uint32_t>(static_cast<int8_t>(identity.suffix));
}

}  // namespace parlen
