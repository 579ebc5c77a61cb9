#include "virtual_board/chipset.h"

#include <cpuid.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/hardware.h"
#include "platform/module_state.h"
#include "platform/variables.h"
#include "uefi/driver_model.h"
#include "uefi/services.h"
#include "uefi/vendor/board_hardware.h"
#include "virtual_board/chips/gpio_block.h"
#include "virtual_board/chips/hardware_monitor.h"
#include "virtual_board/chips/memory_controller.h"
#include "virtual_board/chips/onboard_functions.h"
#include "virtual_board/chips/post_code_port.h"
#include "virtual_board/chips/super_io.h"
#include "virtual_board/chips/thunderbolt.h"
#include "virtual_board/settings.h"
#include "virtual_board/spi_controller.h"

namespace parlen::virtual_board {
namespace {

constexpr uint16_t kFirstInterruptMaskPort = 0x21;
constexpr uint16_t kSecondInterruptMaskPort = 0xA1;
constexpr uint16_t kConfigAddressPort = 0xCF8;
constexpr uint16_t kConfigDataPort = 0xCFC;
constexpr uint16_t kTimerRegister = 0x08;
constexpr uint16_t kSmiEnableRegister = 0x30;
constexpr uint64_t kPciExpressSize = 0x10000000;
constexpr size_t kBiosAreaSize = 0x10000;
constexpr uint32_t kNobodyAnswers = 0xFFFFFFFF;

// A place in configuration space, numbered as in the PCI-Express window.
struct ConfigAddress {
  uint32_t reg : 12;
  uint32_t function : 3;
  uint32_t device : 5;
  uint32_t bus : 8;
};

// The same, as it is written to the address port.
struct ConfigLatch {
  uint32_t reserved : 2;
  uint32_t dword : 6;
  uint32_t function : 3;
  uint32_t device : 5;
  uint32_t bus : 8;
  uint32_t control : 8;
};
static_assert(sizeof(ConfigLatch) == sizeof(uint32_t));

// The LPC bridge's registers from 0x40 on. The machine's own bridge is set to another base, which
// the firmware under us depends on, so these are kept here.
struct [[gnu::packed]] AcpiDecoder {
  static constexpr uint32_t kFirstRegister = 0x40;
  static constexpr uint8_t kEnabled = 0x80;

  uint32_t base;
  uint8_t control;
};

struct ChipsetState {
  ConfigLatch config_address{};
  AcpiDecoder acpi{};
  uint32_t timer = 0;
  uint64_t ticks = 0;
  uint32_t smi_enable = 1;
  std::array<uint8_t, 2> interrupt_masks = {0xB8, 0xFF};
  Bytes bios_area;
  std::vector<PortDevice*> port_devices;
  // A board setting stands in for the processor's own signature, so that both kinds can be tried.
  std::optional<uint32_t> processor_signature;
};

ChipsetState& Chips() { return State<ChipsetState>(); }

// Reading the timer takes a tenth of a millisecond, which is how it keeps time.
uint32_t ReadTimer() {
  constexpr size_t kMicroseconds = 100;
  constexpr uint32_t kTicks = 358;
  constexpr uint32_t kCounterMask = 0xFFFFFF;
  BootServices().Stall(kMicroseconds);
  Chips().ticks += kTicks;
  return Chips().timer = (Chips().timer + kTicks) & kCounterMask;
}

bool IsAcpiPort(uint16_t port, uint16_t reg) {
  const AcpiDecoder& acpi = Chips().acpi;
  return (acpi.control & AcpiDecoder::kEnabled) && port == acpi.base + reg;
}

void AccessConfig(bool write, ConfigAddress at, MutableByteView value) {
  constexpr uint32_t kLpcDevice = 31;
  if (at.bus == 0 && at.device == kLpcDevice && at.function == 0) {
    const auto kept = Slice(MutableBytesOf(Chips().acpi), at.reg - AcpiDecoder::kFirstRegister);
    if (!kept.empty()) return Transfer(write, kept, value);
  }
  if (Thunderbolt().Access(write, at.bus, at.device, at.function, at.reg, value)) return;
  if (AccessMemoryController(write, at.bus, at.device, at.function, at.reg, value)) return;
  if (AccessOnboardConfig(write, at.bus, at.device, at.function, at.reg, value)) return;
  auto* bridge = LocateProtocol<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>();
  if (!bridge) return;
  const uint64_t address =
      uint64_t{at.reg} << 32 | uint64_t{at.bus} << 24 | at.device << 16 | at.function << 8;
  const auto width = static_cast<EFI_PCI_IO_PROTOCOL_WIDTH>(value.size() / 2);
  (write ? bridge->Pci.Write : bridge->Pci.Read)(bridge, width, address, 1, value.data());
}

ConfigAddress LatchedAddress(uint16_t port) {
  constexpr uint32_t kDwordSize = sizeof(uint32_t);
  const ConfigLatch latch = Chips().config_address;
  return {.reg = (latch.dword * kDwordSize + port - kConfigDataPort) & UINT8_MAX,
          .function = latch.function,
          .device = latch.device,
          .bus = latch.bus};
}

PortDevice* DeviceAt(uint16_t port) {
  for (PortDevice* device : Chips().port_devices) {
    if (device->Decodes(port)) return device;
  }
  return nullptr;
}

// Bytes at ports that no device decodes read all ones.
bool AccessDevices(bool write, uint16_t port, MutableByteView value) {
  bool decoded = false;
  for (size_t offset = 0; offset < value.size(); ++offset) {
    const auto at = static_cast<uint16_t>(port + offset);
    PortDevice* device = DeviceAt(at);
    if (!device) continue;
    decoded = true;
    if (write) {
      device->Write(at, value[offset]);
    } else {
      value[offset] = device->Read(at);
    }
  }
  return decoded;
}

void AccessPort(bool write, uint16_t port, MutableByteView value) {
  ChipsetState& chips = Chips();
  if (AccessDevices(write, port, value)) return;
  if (port == kFirstInterruptMaskPort || port == kSecondInterruptMaskPort) {
    Transfer(write, MutableBytesOf(chips.interrupt_masks[port == kSecondInterruptMaskPort]), value);
  } else if (port == kConfigAddressPort) {
    Transfer(write, MutableBytesOf(chips.config_address), value);
  } else if (port >= kConfigDataPort && port < kConfigDataPort + sizeof(uint32_t)) {
    AccessConfig(write, LatchedAddress(port), value);
  } else if (IsAcpiPort(port, kSmiEnableRegister)) {
    Transfer(write, MutableBytesOf(chips.smi_enable), value);
  } else if (IsAcpiPort(port, kTimerRegister) && !write) {
    CopyBytes(value, BytesOf(ReadTimer()));
  }
}

void AccessMemory(bool write, uint64_t address, MutableByteView value) {
  if (address - kPciExpressBase < kPciExpressSize) {
    AccessConfig(write, *Load<ConfigAddress>(BytesOf(address - kPciExpressBase)), value);
  } else if (address - kBiosAreaBase < kBiosAreaSize) {
    Transfer(write, BiosArea().subspan(address - kBiosAreaBase), value);
  } else if (IsSpiAddress(address)) {
    AccessSpi(write, address, value);
  } else {
    AccessOnboardMemory(write, address, value);
  }
}

template <typename Address, auto kAccess>
uint32_t EFIAPI Read(BoardHardwareProtocol*, Address address, uint8_t width) {
  uint32_t value = 0;
  const MutableByteView bytes = Slice(MutableBytesOf(value), 0, width);
  CopyBytes(bytes, BytesOf(kNobodyAnswers));
  kAccess(false, address, bytes);
  return value;
}

template <typename Address, auto kAccess>
void EFIAPI Write(BoardHardwareProtocol*, Address address, uint8_t width, uint32_t value) {
  kAccess(true, address, Slice(MutableBytesOf(value), 0, width));
}

void EFIAPI Cpuid(BoardHardwareProtocol*, uint32_t leaf, uint32_t subleaf, CpuidResult* result) {
  __cpuid_count(leaf, subleaf, result->eax, result->ebx, result->ecx, result->edx);
  constexpr uint32_t kSignatureLeaf = 1;
  if (leaf == kSignatureLeaf && Chips().processor_signature) {
    result->eax = *Chips().processor_signature;
  }
}

void EFIAPI HaltProcessor(BoardHardwareProtocol*) { Halt(); }

constexpr BoardHardwareProtocol kHardware{Read<uint16_t, AccessPort>,
                                          Write<uint16_t, AccessPort>,
                                          Read<uint64_t, AccessMemory>,
                                          Write<uint64_t, AccessMemory>,
                                          Cpuid,
                                          HaltProcessor};

}  // namespace

void AttachPortDevice(PortDevice& device) {
  auto& devices = Chips().port_devices;
  if (std::find(devices.begin(), devices.end(), &device) == devices.end())
    devices.push_back(&device);
}

void InstallChipset() {
  AttachPortDevice(SuperIo());
  AttachPortDevice(HardwareMonitor());
  AttachPortDevice(Gpio());
  AttachPortDevice(PostCodes());
  HardwareMonitor().PowerOn();
  // A board setting gives the signals at the GPIO pins, one bit a pin, as the cards in the slots
  // would pull them.
  using Signals = std::array<uint32_t, 3>;
  if (const auto signals = ReadVariableAs<Signals>(u"GpioSignals", kVirtualBoardGuid)) {
    for (unsigned pin = 0; pin < GpioBlock::kPins; ++pin)
      Gpio().SetSignal(pin, (*signals)[pin / 32] >> pin % 32 & 1);
  }
  Thunderbolt().PowerOn();
  Chips().processor_signature = ReadVariableAs<uint32_t>(u"CpuSignature", kVirtualBoardGuid);
  // Another gives a management engine, whose firmware status the flash steps read; without it
  // none answers.
  if (const auto status = ReadVariableAs<uint32_t>(u"EngineFirmwareStatus", kVirtualBoardGuid))
    SetEngineFirmwareStatus(*status);
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kHardware);
}

uint64_t TimerTicks() { return Chips().ticks; }

MutableByteView BiosArea() {
  Chips().bios_area.resize(kBiosAreaSize);
  return Chips().bios_area;
}

void Halt() {
  constexpr size_t kOneSecond = 1'000'000;
  for (;;) BootServices().Stall(kOneSecond);
}

}  // namespace parlen::virtual_board
