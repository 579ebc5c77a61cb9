#include "virtual_board/chips/memory_controller.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/hardware.h"
#include "platform/module_state.h"
#include "platform/print.h"
#include "platform/variables.h"
#include "virtual_board/memory_modules.h"
#include "virtual_board/settings.h"

namespace parlen::virtual_board {
namespace {

constexpr uint32_t kNobody = 0xFFFFFFFF;
constexpr uint16_t kIdRegister = 0x00;
constexpr uint16_t kClassRegister = 0x08;
constexpr uint32_t kSystemPeripheral = 0x08800000;

// Bus 0, device 5: where the processor's configuration window and bus are.
constexpr uint8_t kConfigDevice = 5;
constexpr uint32_t kConfigDeviceId = 0x20248086;
constexpr uint16_t kWindowRegister = 0x90;
constexpr uint16_t kBusRegister = 0x108;
// On the processor's bus: the SMBus function, and the one that says which devices hold the second
// controller's SMBus (bit 29 clear: the same device, at the second register set).
constexpr uint8_t kSmbusDevice = 19;
constexpr uint32_t kSmbusDeviceId = 0x20858086;
constexpr uint8_t kStrapDevice = 30;
constexpr uint8_t kStrapFunction = 3;
constexpr uint32_t kStrapDeviceId = 0x20868086;
// Its port configuration: the processor's x16 lanes split into two x8 ports, 0:1.0 and 0:1.1.
constexpr uint16_t kPortConfigurationRegister = 0x8C;
constexpr uint32_t kTwoPorts = 0x08;

// Each SMBus controller: status, command and configuration, a dword apart.
constexpr std::array<uint16_t, 2> kSmbusRegisters = {0x180, 0x190};
constexpr uint16_t kStatus = 0;
constexpr uint16_t kCommand = 4;
constexpr uint16_t kConfiguration = 8;

constexpr uint32_t kStart = 1u << 31;
constexpr uint32_t kBusy = 1u << 28;
constexpr uint32_t kNoAnswer = 1u << 29;
// The device type of the configuration register: the EEPROM, or its page-select device.
constexpr uint32_t kEepromType = 0xA;
constexpr uint32_t kPageSelectType = 0x6;
constexpr uint8_t kSelectPage0 = 6;
constexpr uint8_t kSelectPage1 = 7;
constexpr size_t kPageSize = 256;

// SMBus addresses of the slots of one controller, in the board's slot order.
constexpr std::array<uint8_t, 4> kSlotAddresses = {0, 1, 4, 5};

struct Smbus {
  std::array<uint32_t, 3> registers{};  // Status, command, configuration.
  uint8_t page = 0;
};

struct MemoryControllerState {
  std::array<Smbus, 2> smbus{};
  std::array<std::optional<std::array<uint8_t, 512>>, kMemorySlots> eeproms;
  bool loaded = false;
};

MemoryControllerState& Controller() {
  MemoryControllerState& state = State<MemoryControllerState>();
  if (!state.loaded) {
    state.loaded = true;
    for (size_t slot = 0; slot < kMemorySlots; ++slot) {
      if (const auto& module = FittedModules()[slot]) state.eeproms[slot] = BuildSpdImage(*module);
      // The board setting "Spd0" to "Spd7" (A1 to D2) puts a module of other bytes in a slot: one
      // of another memory type, an erased or a damaged EEPROM.
      const auto bytes = ReadVariable(UnicodeSPrint(u"Spd%d", slot), kVirtualBoardGuid);
      if (bytes && bytes->data.size() == kPageSize * 2) {
        std::copy(bytes->data.begin(), bytes->data.end(), state.eeproms[slot].emplace().begin());
      }
    }
  }
  return state;
}

const std::array<uint8_t, 512>* Eeprom(size_t controller, uint8_t address) {
  for (size_t index = 0; index < kSlotAddresses.size(); ++index) {
    if (kSlotAddresses[index] != address) continue;
    const auto& eeprom = Controller().eeproms[controller * kSlotAddresses.size() + index];
    return eeprom ? &*eeprom : nullptr;
  }
  return nullptr;
}

// A started command ends at once: the bus is fast beside the firmware's polling.
void RunCommand(size_t controller, Smbus& bus) {
  const uint32_t command = bus.registers[kCommand / 4];
  const uint8_t address = command >> 24 & 0x07;
  const uint8_t offset = command >> 16 & 0xFF;
  const uint32_t type = bus.registers[kConfiguration / 4] >> 28;
  uint32_t status = kNoAnswer;
  if (type == kPageSelectType && (address == kSelectPage0 || address == kSelectPage1)) {
    // Every EEPROM on the bus takes the page; without one nobody answers.
    for (const uint8_t slot_address : kSlotAddresses) {
      if (Eeprom(controller, slot_address)) status = 0;
    }
    if (status == 0) bus.page = address == kSelectPage1;
  } else if (type == kEepromType) {
    if (const auto* eeprom = Eeprom(controller, address))
      status = (*eeprom)[bus.page * kPageSize + offset];
  }
  bus.registers[kStatus / 4] = status;
  bus.registers[kCommand / 4] = command & ~kStart;
}

uint32_t ReadSmbus(size_t controller, uint16_t reg) {
  return Controller().smbus[controller].registers[reg / 4] & (reg == kStatus ? ~kBusy : ~0u);
}

void WriteSmbus(size_t controller, uint16_t reg, uint32_t value) {
  Smbus& bus = Controller().smbus[controller];
  if (reg == kStatus) return;  // Read only.
  bus.registers[reg / 4] = value;
  if (reg == kCommand && (value & kStart)) RunCommand(controller, bus);
}

// The SMBus controller that owns the dword, if any.
std::optional<size_t> SmbusAt(uint16_t dword) {
  for (size_t controller = 0; controller < kSmbusRegisters.size(); ++controller) {
    if (dword - kSmbusRegisters[controller] <= kConfiguration) return controller;
  }
  return std::nullopt;
}

std::optional<uint32_t> ReadDword(uint8_t bus, uint8_t device, uint8_t function, uint16_t dword) {
  if (bus == 0) {
    if (device != kConfigDevice || function != 0) return std::nullopt;
    switch (dword) {
      case kIdRegister:
        return kConfigDeviceId;
      case kClassRegister:
        return kSystemPeripheral;
      case kWindowRegister:
        return static_cast<uint32_t>(kPciExpressBase) | 1;
      case kBusRegister:
        return uint32_t{kProcessorBus} << 8;
      default:
        return 0;
    }
  }
  // The buses between belong to the cards behind the bridges.
  if (bus != kProcessorBus) return std::nullopt;
  if (device == kSmbusDevice && function == 0) {
    if (dword == kIdRegister) return kSmbusDeviceId;
    if (dword == kClassRegister) return kSystemPeripheral;
    if (const auto controller = SmbusAt(dword)) {
      return ReadSmbus(*controller, dword - kSmbusRegisters[*controller]);
    }
    return 0;
  }
  if (device == kStrapDevice && function == kStrapFunction) {
    if (dword == kIdRegister) return kStrapDeviceId;
    if (dword == kPortConfigurationRegister) return kTwoPorts;
    return dword == kClassRegister ? kSystemPeripheral : 0;
  }
  return kNobody;
}

}  // namespace

bool AccessMemoryController(bool write, uint8_t bus, uint8_t device, uint8_t function, uint16_t reg,
                            MutableByteView value) {
  const uint16_t dword = reg & ~3;
  const auto current = ReadDword(bus, device, function, dword);
  if (bus != kProcessorBus && !current) return false;
  uint32_t word = current.value_or(kNobody);
  MutableByteView part = Slice(MutableBytesOf(word), reg - dword, value.size());
  if (!write) {
    CopyBytes(value, part);
    return true;
  }
  if (bus != kProcessorBus || device != kSmbusDevice || function != 0) return true;
  if (const auto controller = SmbusAt(dword)) {
    CopyBytes(part, value);
    WriteSmbus(*controller, dword - kSmbusRegisters[*controller], word);
  }
  return true;
}

}  // namespace parlen::virtual_board
