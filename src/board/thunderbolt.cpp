#include "board/thunderbolt.h"

#include <array>

#include "platform/hardware.h"
#include "platform/module_state.h"
#include "platform/setup_variable.h"
#include "uefi/services.h"
#include "uefi/vendor/board_services.h"

namespace parlen {
namespace {

constexpr uint16_t kPostCodePort = 0x80;
constexpr uint8_t kLevelSetCode = 0x5D;

// GPIO 28 of the chipset's use-select, direction and level registers powers the router.
constexpr uint16_t kGpioUseSelect = 0x503;
constexpr uint16_t kGpioDirection = 0x507;
constexpr uint16_t kGpioLevel = 0x50F;
constexpr uint8_t kForcePowerBit = 0x10;

constexpr uint16_t kClassRegister = 0x08;
constexpr uint16_t kVendorRegister = 0x00;
constexpr uint16_t kSecondaryBusRegister = 0x19;
constexpr uint16_t kStatusRegister = 0x548;
constexpr uint16_t kCommandRegister = 0x54C;
constexpr uint32_t kNobody = 0xFFFFFFFF;
constexpr uint16_t kNoDevice = 0xFFFF;
constexpr uint32_t kDone = 0x01;
constexpr uint32_t kStart = 0x01;
constexpr uint8_t kSetLevelCommand = 8;
constexpr uint8_t kReadLevelCommand = 9;
constexpr unsigned kLevelShift = 8;
constexpr uint32_t kLevelMask = 0x0F;
constexpr unsigned kErrorShift = 12;
constexpr uint32_t kErrorMask = 0x0F;

// The processor's port configuration says which of its two ports at 0:1 leads to the router.
constexpr uint8_t kProcessorConfigDevice = 5;
constexpr uint16_t kProcessorBusRegister = 0x108;
constexpr uint8_t kPortConfigDevice = 30;
constexpr uint8_t kPortConfigFunction = 3;
constexpr uint16_t kPortConfigRegister = 0x8C;
constexpr uint32_t kSecondPortBits = 0x1FF8;

constexpr uint64_t kPowerUpMicroseconds = 500'000;
constexpr uint64_t kSettleMicroseconds = 100'000;
constexpr uint64_t kBeforeSetMicroseconds = 600'000;
// As long as 0x8FFFFF reads of the status take at a microsecond each.
constexpr uint64_t kMailboxMicroseconds = 0x8FFFFF;

struct ThunderboltState {
  std::optional<Setup> entry;
  std::array<uint8_t, 2> status{};  // the host router's status first
  uint32_t last_read = 0;           // the last dword read from the router's status
};

ThunderboltState& Tbt() { return State<ThunderboltState>(); }

struct RootPort {
  uint8_t device;
  uint8_t function;
};

RootPort RootPortOf(uint8_t location) {
  constexpr uint8_t kProcessorPorts = 32;
  constexpr uint8_t kFunctionCodes = 8;
  if (location >= kProcessorPorts) {
    return {static_cast<uint8_t>((location >> 2 & 3) + 1), static_cast<uint8_t>(location & 3)};
  }
  return {1, location < kFunctionCodes ? location : uint8_t{0}};
}

std::optional<uint8_t> RouterBusOf(uint8_t location) {
  const RootPort port = RootPortOf(location);
  return GetTbtHostRouterBus(port.device, port.function);
}

void ForcePower() {
  SetPortBits(kGpioUseSelect, kForcePowerBit, true);
  SetPortBits(kGpioDirection, kForcePowerBit, false);
  SetPortBits(kGpioLevel, kForcePowerBit, true);
  StallMicroseconds(kPowerUpMicroseconds);
}

void ReleasePower() { SetPortBits(kGpioLevel, kForcePowerBit, false); }

uint32_t ReadRouterStatus(uint8_t bus) {
  return Tbt().last_read = ReadPciConfig32(bus, 0, 0, kStatusRegister);
}

void ReportLevelSet() {
  WritePort<uint8_t>(kPostCodePort, kLevelSetCode);
  StallMicroseconds(kSettleMicroseconds);
}

bool StatusOff() { return Tbt().status[0] == ThunderboltStatusVariable::kKeepAway; }

[[noreturn]] void ResetCold() {
  RuntimeServices().ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
  for (;;) HaltMachine();
}

}  // namespace

std::optional<uint8_t> GetTbtHostRouterBus(uint8_t device, uint8_t function) {
  if (device == 1) {
    const uint8_t bus = ReadPciConfig32(0, kProcessorConfigDevice, 0, kProcessorBusRegister) >> 8;
    const uint32_t ports =
        ReadPciConfig32(bus, kPortConfigDevice, kPortConfigFunction, kPortConfigRegister);
    function = ports & kSecondPortBits ? 1 : 0;
  }
  // An absent port reads all ones, and one without a bus 0, the bus of the root itself.
  if (ReadPciConfig16(0, device, function, kVendorRegister) == kNoDevice) return std::nullopt;
  const uint8_t bus = ReadPciConfig8(0, device, function, kSecondaryBusRegister);
  if (bus == 0) return std::nullopt;
  return bus;
}

// A router that is off or gone is not written to: its status reads all ones.
bool TbtMailboxCommand(uint8_t bus, uint8_t data, uint8_t command) {
  if (ReadRouterStatus(bus) == kNobody) return false;
  WritePciConfig32(bus, 0, 0, kCommandRegister,
                   uint32_t{data} << 8 | uint32_t{command} << 1 | kStart);
  bool done = false;
  for (auto deadline = TimerDeadline::InMicroseconds(kMailboxMicroseconds);;) {
    const uint32_t status = ReadRouterStatus(bus);
    if (status == kNobody) return false;
    if (status & kDone) {
      done = true;
      break;
    }
    if (deadline.Passed()) break;
  }
  WritePciConfig32(bus, 0, 0, kCommandRegister, 0);
  return done;
}

TbtLevelResult ApplyTbtSecurityLevel(uint8_t level_option, uint8_t location) {
  const auto bus = RouterBusOf(location);
  if (!bus) return TbtLevelResult::kFailed;
  const bool forced = ReadPciConfig32(*bus, 0, 0, kClassRegister) == kNobody;
  if (forced) ForcePower();

  TbtLevelResult result = TbtLevelResult::kAlreadySet;
  uint32_t current = 0;
  if (TbtMailboxCommand(*bus, 0, kReadLevelCommand) &&
      (ReadRouterStatus(*bus) >> kErrorShift & kErrorMask) == 0) {
    current = Tbt().last_read >> kLevelShift & kLevelMask;
    WritePort<uint8_t>(kPostCodePort, static_cast<uint8_t>(current));
    StallMicroseconds(kSettleMicroseconds);
  } else {
    result = TbtLevelResult::kFailed;
    current = Tbt().last_read;
  }
  // In 32 bits, so that level option 0 never matches: its set command carries 0xFF.
  const int wanted = int{level_option} - 1;
  if (static_cast<int>(current & 0xFF) != wanted) {
    WritePort<uint8_t>(kPostCodePort, static_cast<uint8_t>(level_option - 0x41));
    StallMicroseconds(kBeforeSetMicroseconds);
    if (TbtMailboxCommand(*bus, static_cast<uint8_t>(wanted), kSetLevelCommand)) {
      ReportLevelSet();
      result = TbtLevelResult::kSet;
    } else {
      result = TbtLevelResult::kFailed;
    }
  }
  if (forced) {
    ReleasePower();
    StallMicroseconds(kSettleMicroseconds);
  }
  return result;
}

void SetTbtSecurityLevel(uint8_t location, uint8_t level_option) {
  const auto data = static_cast<uint8_t>(level_option - 1);
  WritePort<uint8_t>(kPostCodePort, data);
  const auto bus = RouterBusOf(location);
  if (!bus) return;
  ForcePower();
  if (TbtMailboxCommand(*bus, data, kSetLevelCommand)) ReportLevelSet();
  ReleasePower();
}

void ApplyTbtSecurityAtSetupEntry() {
  ThunderboltState& tbt = Tbt();
  if (auto setup = ReadSetupVariable()) tbt.entry = setup;
  auto status = ReadVariable(ThunderboltStatusVariable::kName, ThunderboltStatusVariable::kGuid,
                             tbt.status.size());
  if (status) CopyBytes(Slice(MutableBytesOf(tbt.status), 0, status->data.size()), status->data);
  if (!tbt.entry || tbt.entry->thunderbolt_support == 0 || StatusOff()) return;
  ApplyTbtSecurityLevel(tbt.entry->thunderbolt_security, tbt.entry->thunderbolt_location);
}

void ApplyTbtSettingsAtSetupExit() {
  const auto exit = ReadSetupVariable();
  if (!exit || exit->thunderbolt_support == 0 || StatusOff()) return;
  const TbtLevelResult result =
      ApplyTbtSecurityLevel(exit->thunderbolt_security, exit->thunderbolt_location);
  // An entry copy that could not be read stays as it started: all zeros.
  const Setup entry = Tbt().entry.value_or(Setup{});
  bool changed = exit->thunderbolt_option != entry.thunderbolt_option ||
                 exit->thunderbolt_location != entry.thunderbolt_location;
  if (result == TbtLevelResult::kSet) {
    SetTbtSecurityLevel(exit->thunderbolt_location, exit->thunderbolt_security);
    changed = true;
  }
  if (changed) ResetCold();
}

}  // namespace parlen
