/*
 * Reads a memory module's EEPROM byte by byte over SMBus. The slot code gives the module's address
 * and the controller; FindSmbus then walks from the fixed configuration window to the processor's
 * own one and picks the register set, checking that each function answers before its registers are
 * used. ReadModuleSpd selects a 256-byte page, then runs one command per needed byte. The selected
 * page is state in the hardware, so page selection and reads must keep their order.
 */
#include "board/board_view/spd_reader.h"

#include <optional>

#include "platform/hardware.h"
#include "uefi/services.h"

namespace parlen {
namespace {

constexpr uint32_t kAbsent = 0xFFFFFFFF;
constexpr uint64_t kDeviceStride = 1 << 15;
constexpr uint64_t kFunctionStride = 1 << 12;

// Bus 0, device 5, function 0: the processor's configuration window and its bus.
constexpr uint64_t kConfigFunction = 5 * kDeviceStride;
constexpr uint16_t kWindowRegister = 0x90;
constexpr uint32_t kWindowMask = 0xFC000000;
constexpr uint16_t kBusRegister = 0x108;
// Bit 29 of this register of device 30, function 3 puts the second SMBus on device 22.
constexpr uint8_t kStrapDevice = 30;
constexpr uint8_t kStrapFunction = 3;
constexpr uint16_t kStrapRegister = 0x9C;
constexpr uint32_t kSecondSmbusApart = 1u << 29;

constexpr uint32_t kStart = 1u << 31;
constexpr uint32_t kBusy = 1u << 28;
// Includes the busy bit, so a command still running when Wait gives up counts as failed too.
constexpr uint32_t kFailed = 1u << 29 | 1u << 28;
constexpr uint32_t kPageSelectType = 0x6C000000;
constexpr uint32_t kEepromType = 0xAC000000;
constexpr uint32_t kSelectPage0 = 0x8E000000;
constexpr uint32_t kSelectPage1 = 0x8F000000;
constexpr uint16_t kPageSize = 256;
constexpr int kMaxPolls = 1000;

struct Smbus {
  uint64_t base;
  uint16_t status;
  uint16_t command;
  uint16_t configuration;

  uint32_t Read(uint16_t reg) const { return ReadMmio<uint32_t>(base + reg); }
  void Write(uint16_t reg, uint32_t value) const { WriteMmio<uint32_t>(base + reg, value); }

  // Returns without a result after 1000 polls of at least a microsecond each, so a hung bus cannot
  // stop the machine. The caller learns the outcome from the status register.
  void Wait() const {
    for (int poll = 0; poll < kMaxPolls; ++poll) {
      BootServices().Stall(1);
      if (!(Read(status) & kBusy) && !(Read(command) & kStart)) return;
    }
  }
  void Run(uint16_t reg, uint32_t value) const {
    Write(reg, value);
    Wait();
  }
};

// A missing PCI function reads as all ones.
bool Answers(uint64_t function) {
  const uint32_t id = ReadMmio<uint32_t>(function);
  return id != kAbsent && id != 0;
}

// Nothing when a function on the way is missing: its registers would be anybody's memory.
std::optional<Smbus> FindSmbus(bool second_controller) {
  if (!Answers(kPciExpressBase + kConfigFunction)) return std::nullopt;
  const uint64_t window =
      ReadMmio<uint32_t>(kPciExpressBase + kConfigFunction + kWindowRegister) & kWindowMask;
  if (window == 0 || !Answers(window + kConfigFunction)) return std::nullopt;
  const uint64_t bus = ReadMmio<uint32_t>(window + kConfigFunction + kBusRegister) >> 8 & 0xFF;
  // A bus takes 32 devices of 32 KiB, which is 1 MiB. Bus 0x7F, device 19 lies at (127 * 32 + 19)
  // * 0x8000 = 0x7F98000 from the window.
  const auto function = [&](uint64_t device) {
    return window + (bus * 32 + device) * kDeviceStride;
  };
  Smbus smbus{.base = function(19), .status = 0x180, .command = 0x184, .configuration = 0x188};
  if (second_controller) {
    const uint64_t strap = function(kStrapDevice) + kStrapFunction * kFunctionStride;
    if (Answers(strap) && ReadMmio<uint32_t>(strap + kStrapRegister) & kSecondSmbusApart) {
      // A device of its own, with the same register offsets as the first controller; otherwise
      // both share device 19 and differ in their offsets.
      smbus.base = function(22);
    } else {
      smbus = {.base = function(19), .status = 0x190, .command = 0x194, .configuration = 0x198};
    }
  }
  if (!Answers(smbus.base)) return std::nullopt;
  return smbus;
}

// The module's SMBus address: slots 1 and 2 of channel A or C at 0 and 1, of B or D at 4 and 5.
std::optional<uint32_t> SlotAddress(uint8_t slot_code) {
  const uint8_t channel = slot_code >> 4;
  const uint8_t slot = slot_code & 0x0F;
  if (channel < 0xA || channel > 0xD || slot < 1 || slot > 2) return std::nullopt;
  // 0xD2 gives channel 0xD and slot 2, so 4 + 1 = 5.
  return (channel == 0xB || channel == 0xD ? 4u : 0u) + (slot - 1u);
}

}  // namespace

Result<SpdImage> ReadModuleSpd(uint8_t slot_code) {
  const auto address = SlotAddress(slot_code);
  // Set in the channel digits 0xC and 0xD, clear in 0xA and 0xB.
  const bool second_controller = slot_code & 0x40;
  const auto smbus = address ? FindSmbus(second_controller) : std::nullopt;
  if (!smbus) return Error{EFI_DEVICE_ERROR};
  const auto select_page = [&](uint32_t page) {
    smbus->Run(smbus->configuration, kPageSelectType);
    smbus->Run(smbus->command, page);
    smbus->Run(smbus->configuration, kEepromType);
  };
  SpdImage image{};
  bool on_second_page = false;
  select_page(kSelectPage0);
  // The offsets rise, so offset 0 comes first as the presence test, and one switch to the second
  // page is enough.
  for (const uint16_t offset : UsedSpdBytes()) {
    if (offset >= kPageSize && !on_second_page) {
      select_page(kSelectPage1);
      on_second_page = true;
    }
    // For address 5 and offset 321, the byte within the page is 65 and the command 0x85410000.
    smbus->Run(smbus->command, kStart | *address << 24 | (offset % kPageSize) << 16);
    const uint32_t status = smbus->Read(smbus->status);
    // Only the first byte tells whether a module answers; the others are taken as they come.
    if (offset == 0 && (status & kFailed)) return Error{EFI_DEVICE_ERROR};
    image[offset] = static_cast<uint8_t>(status);
  }
  // Puts page 0 back. The early return above needs no such step, since it happens before the
  // switch.
  if (on_second_page) select_page(kSelectPage0);
  return image;
}

}  // namespace parlen
