#include "virtual_board/chips/super_io.h"

#include "platform/module_state.h"
#include "virtual_board/serial_log.h"

namespace parlen::virtual_board {
namespace {

constexpr uint8_t kEnterKey = 0x87;
constexpr uint8_t kExitKey = 0xAA;
constexpr uint8_t kDeviceRegister = 0x07;
constexpr uint8_t kFirstDeviceRegister = 0x30;
constexpr uint8_t kNobodyAnswers = 0xFF;

constexpr uint8_t kStrapDevice = 0x07;
constexpr uint8_t kStrapControl = 0xE0;
constexpr uint8_t kStrapLevels = 0xE1;
constexpr uint8_t kStrapPin = 0x04;
constexpr uint8_t kGpioDevice = 0x08;
constexpr uint8_t kGpioInput = 0xF0;
constexpr uint8_t kGpioLevel = 0xF1;
constexpr uint8_t kDiskPowerPin = 0x01;

}  // namespace

SuperIoChip::SuperIoChip() {
  // After power-on every GPIO pin is an input, pulled high.
  devices_[kGpioDevice][kGpioInput] = 0xFF;
  devices_[kGpioDevice][kGpioLevel] = 0xFF;
  // The board's straps switch on what the virtual PC has: one serial port at 0x3F8 on IRQ 4, and
  // the keyboard controller at 0x60 and 0x64 with the keyboard on IRQ 1 and the mouse on IRQ 12.
  // The second serial port and the parallel port stay off.
  constexpr uint8_t kBaseHigh = 0x60, kBaseLow = 0x61, kSecondBaseLow = 0x63;
  constexpr uint8_t kInterrupt = 0x70, kSecondInterrupt = 0x72;
  auto& serial = devices_[kSerialPortA];
  serial[kActivate] = 1;
  serial[kBaseHigh] = 0x03, serial[kBaseLow] = 0xF8, serial[kInterrupt] = 4;
  auto& keyboard = devices_[kKeyboardController];
  keyboard[kActivate] = 1;
  keyboard[kBaseLow] = 0x60, keyboard[kSecondBaseLow] = 0x64;
  keyboard[kInterrupt] = 1, keyboard[kSecondInterrupt] = 12;
}

bool SuperIoChip::Decodes(uint16_t port) const { return port == kIndexPort || port == kDataPort; }

uint8_t& SuperIoChip::Cell(uint8_t reg) {
  return reg < kFirstDeviceRegister ? global_[reg] : devices_[device_ % kDevices][reg];
}

uint8_t SuperIoChip::ReadRegister(uint8_t reg) {
  if (reg == kDeviceRegister) return device_;
  const uint8_t value = Cell(reg);
  if (device_ == kStrapDevice && reg == kStrapLevels) {
    // The strap is sensed only while its pin is switched to be read.
    const bool sensed = (devices_[kStrapDevice][kStrapControl] & kStrapPin) && strap_;
    return static_cast<uint8_t>((value & ~kStrapPin) | (sensed ? kStrapPin : 0));
  }
  if (device_ == kGpioDevice && reg == kGpioLevel) {
    // Input pins read their pull-ups; output pins read back what drives them.
    return static_cast<uint8_t>(value | devices_[kGpioDevice][kGpioInput]);
  }
  return value;
}

uint8_t SuperIoChip::Read(uint16_t port) {
  uint8_t value = kNobodyAnswers;
  if (mode_ != Mode::kOpen) {
    ++refused_;
  } else {
    value = port == kIndexPort ? index_ : ReadRegister(index_);
  }
  if (tracing_) trace_.push_back({false, port, value});
  return value;
}

void SuperIoChip::Write(uint16_t port, uint8_t value) {
  if (tracing_) trace_.push_back({true, port, value});
  if (port == kIndexPort) {
    switch (mode_) {
      case Mode::kLocked:
        mode_ = value == kEnterKey ? Mode::kHalfKey : Mode::kLocked;
        break;
      case Mode::kHalfKey:
        mode_ = value == kEnterKey ? Mode::kOpen : Mode::kLocked;
        break;
      case Mode::kOpen:
        if (value == kExitKey) {
          mode_ = Mode::kLocked;
        } else {
          index_ = value;
        }
        break;
    }
  } else if (mode_ != Mode::kOpen) {
    ++refused_;
  } else if (index_ == kDeviceRegister) {
    device_ = value;
  } else {
    const bool powered = DiskPowerOn();
    Cell(index_) = value;
    if (DiskPowerOn() != powered) {
      LogToSerial(powered ? "SATA_PWR_1: the switched disks lose power"
                          : "SATA_PWR_1: the switched disks are powered");
    }
  }
}

uint8_t SuperIoChip::Register(uint8_t device, uint8_t reg) const {
  if (reg == kDeviceRegister) return device_;
  return reg < kFirstDeviceRegister ? global_[reg] : devices_[device % kDevices][reg];
}

bool SuperIoChip::DiskPowerOn() const {
  const auto& gpio = devices_[kGpioDevice];
  return (gpio[kGpioInput] & kDiskPowerPin) || (gpio[kGpioLevel] & kDiskPowerPin);
}

SuperIoChip& SuperIo() { return State<SuperIoChip>(); }

}  // namespace parlen::virtual_board
