#include "virtual_board/spi_controller.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/module_state.h"
#include "platform/spi_flash.h"
#include "virtual_board/chips/super_io.h"

namespace parlen::virtual_board {
namespace {

using namespace spi;

constexpr size_t kRegisterSpace = 0x100;
constexpr uint64_t kWindowEnd = uint64_t{1} << 32;
// The BIOS region covers the first 16 MiB: base 0, limit 0xFFF.
constexpr uint32_t kRegionLimit = 0x0FFF0000;
constexpr size_t kEraseSmall = 4096;
constexpr size_t kEraseLarge = 65536;
constexpr size_t kSmallestErase = 256;

enum Opcode : uint8_t {
  kWriteStatus = 0x01,
  kPageProgram = 0x02,
  kRead = 0x03,
  kWriteDisable = 0x04,
  kReadStatus = 0x05,
  kWriteEnable = 0x06,
  kSectorErase = 0x20,
  kEnableWriteStatus = 0x50,
  kReadId = 0x9F,
  kBlockErase = 0xD8,
  kPageErase = 0xDB,
};

constexpr uint8_t kWriteEnabled = 0x02;
constexpr uint8_t kProtectionBits = 0x1C;
constexpr uint8_t kWritableStatus = 0x9C;

struct ChipState {
  uint8_t status = 0;
  bool status_writable = false;
};

struct SpiState {
  SpiState() { Store(MutableByteView(registers), kFreg1, kRegionLimit); }

  std::array<uint8_t, kRegisterSpace> registers{};
  uint8_t top_swap = 0;
  MutableByteView chips;
  uint32_t jedec_id = kDefaultFlashPartId;
  std::array<ChipState, 2> chip_states;
  std::optional<size_t> weak_byte;
  SpiStatistics statistics;
};

SpiState& Spi() { return State<SpiState>(); }

template <typename T>
T Register(uint32_t offset) {
  return *Load<T>(Spi().registers, offset);
}

template <typename T>
void SetRegister(uint32_t offset, T value) {
  Store(MutableByteView(Spi().registers), offset, value);
}

MutableByteView SelectedChip() {
  const size_t index = static_cast<size_t>(SelectedFlashChip());
  return Slice(Spi().chips, index * kFlashChipSize, kFlashChipSize);
}

ChipState& SelectedChipState() {
  return Spi().chip_states[static_cast<size_t>(SelectedFlashChip())];
}

MutableByteView Data() { return MutableByteView(Spi().registers).subspan(kFdata, kFdataSize); }

bool Refuse(std::string why) {
  Spi().statistics.refusals.push_back(std::move(why));
  return false;
}

bool RegionHolds(uint32_t address, size_t size) {
  const uint32_t end = ((Register<uint32_t>(kFreg1) >> 16 & 0x1FFF) << 12) + kFlashBlockSize;
  return address <= end && size <= end - address && Holds(SelectedChip(), address, size);
}

// A command that changes the chip needs write-enable first, and leaves it off afterwards.
bool TakeWriteEnable(ChipState& chip, const char* what) {
  const bool enabled = chip.status & kWriteEnabled;
  chip.status &= ~kWriteEnabled;
  return enabled || Refuse(std::string(what) + " without write-enable");
}

bool Erase(uint32_t address, size_t size, ChipState& chip) {
  if (!TakeWriteEnable(chip, "erase")) return false;
  if (chip.status & kProtectionBits) return Refuse("erase of a protected chip");
  const uint32_t start = address & ~static_cast<uint32_t>(size - 1);
  if (!RegionHolds(start, size)) return Refuse("erase outside the region");
  std::ranges::fill(SelectedChip().subspan(start, size), 0xFF);
  return true;
}

// A weak byte of the selected chip loses its charge when another of the chip's pages is programmed.
void DisturbWeakByte(uint32_t programmed_page) {
  const std::optional<size_t> weak = Spi().weak_byte;
  const size_t start = static_cast<size_t>(SelectedFlashChip()) * kFlashChipSize;
  if (!weak || *weak < start) return;
  const size_t offset = *weak - start;
  if (offset < SelectedChip().size() && offset / kPageSize != programmed_page / kPageSize)
    SelectedChip()[offset] = 0xFF;
}

bool Program(uint32_t address, ByteView data, ChipState& chip) {
  if (!TakeWriteEnable(chip, "program")) return false;
  if (chip.status & kProtectionBits) return Refuse("program of a protected chip");
  if (!RegionHolds(address, data.size())) return Refuse("program outside the region");
  // A page program wraps at the end of its page, as the parts do.
  const uint32_t page = address & ~(kPageSize - 1);
  for (size_t index = 0; index < data.size(); ++index) {
    SelectedChip()[page + (address + index) % kPageSize] &= data[index];
  }
  DisturbWeakByte(page);
  return true;
}

bool RunOpcode(uint8_t opcode, uint32_t address, size_t count) {
  ChipState& chip = SelectedChipState();
  const MutableByteView data = Data().first(count);
  switch (opcode) {
    case kWriteEnable:
      chip.status |= kWriteEnabled;
      return true;
    case kWriteDisable:
      chip.status &= ~kWriteEnabled;
      return true;
    case kEnableWriteStatus:
      chip.status_writable = true;
      return true;
    case kReadStatus:
      std::ranges::fill(data, chip.status);
      return true;
    case kWriteStatus: {
      const bool allowed =
          std::exchange(chip.status_writable, false) || (chip.status & kWriteEnabled);
      chip.status &= ~kWriteEnabled;
      if (!allowed) return Refuse("status write without write-enable");
      if (!data.empty())
        chip.status = (chip.status & ~kWritableStatus) | (data[0] & kWritableStatus);
      return true;
    }
    case kReadId: {
      if (SelectedChip().empty()) return Refuse("no chip answers");
      const uint32_t id = Spi().jedec_id;
      CopyBytes(data, BytesOf(id).first(3));
      return true;
    }
    case kRead:
      if (!RegionHolds(address, count)) return Refuse("read outside the region");
      CopyBytes(data, SelectedChip().subspan(address, count));
      return true;
    case kPageProgram:
      return Program(address, data, chip);
    case kSectorErase:
      return Erase(address, kEraseSmall, chip);
    case kBlockErase:
      return Erase(address, kEraseLarge, chip);
    case kPageErase:
      return Erase(address, kSmallestErase, chip);
    default:
      return Refuse("unknown opcode");
  }
}

// What SSFC asks, as the controller carries it out: the prefix, then the menu's opcode.
void RunCycle() {
  SpiState& spi = Spi();
  const uint16_t control = Register<uint16_t>(kSsfc);
  SetRegister<uint16_t>(kSsfc, control & ~kSsfcGo);
  ++spi.statistics.cycles;
  const unsigned index = control >> kSsfcIndexShift & 7;
  const uint8_t opcode = static_cast<uint8_t>(Register<uint64_t>(kOpmenu) >> (8 * index));
  const size_t count = control & kSsfcDataPhase ? (control >> kSsfcCountShift & 0x3F) + 1 : 0;
  bool ok = true;
  if (control & kSsfcAtomic) {
    const uint8_t prefix = Spi().registers[kPreop + (control & kSsfcSecondPrefix ? 1 : 0)];
    ok = RunOpcode(prefix, 0, 0);
  }
  ok = ok && RunOpcode(opcode, Register<uint32_t>(kFaddr) & 0xFFFFFF, count);
  SetRegister<uint8_t>(kSsfs, Register<uint8_t>(kSsfs) | kSsfsDone | (ok ? 0 : kSsfsError));
}

void WriteRegisters(uint32_t offset, ByteView value) {
  SpiState& spi = Spi();
  bool go = false;
  for (size_t index = 0; index < value.size(); ++index) {
    const uint32_t at = offset + index;
    if (at >= kRegisterSpace) break;
    if (at == kHsfs || at == kSsfs) {
      spi.registers[at] &= ~value[index];  // write one to clear
    } else if (at < kFreg1 || at >= kFreg1 + sizeof(uint32_t)) {
      spi.registers[at] = value[index];
      go = go || at == kSsfc;
    }
  }
  if (go && (Register<uint16_t>(kSsfc) & kSsfcGo)) RunCycle();
}

}  // namespace

bool IsSpiAddress(uint64_t address) {
  return address - kSpiControllerBase < kRegisterSpace || address == kSpiTopSwapRegister ||
         (address >= kFlashWindowBase && address < kWindowEnd);
}

void AccessSpi(bool write, uint64_t address, MutableByteView value) {
  SpiState& spi = Spi();
  if (address == kSpiTopSwapRegister) {
    write ? CopyBytes(MutableBytesOf(spi.top_swap), value)
          : CopyBytes(value, BytesOf(spi.top_swap));
  } else if (address >= kFlashWindowBase) {
    // The window only reads; it shows what the selected chip holds.
    if (!write) CopyBytes(value, Slice(SelectedChip(), address - kFlashWindowBase, value.size()));
  } else if (write) {
    WriteRegisters(address - kSpiControllerBase, value);
  } else {
    CopyBytes(value, Slice(ByteView(spi.registers), address - kSpiControllerBase, value.size()));
  }
}

void AttachFlashChips(MutableByteView chips) { Spi().chips = chips; }

MutableByteView FlashChips() { return Spi().chips; }

// The board's chip-select pins are the Super-I/O's GPIO pins 1 and 2: pin 2 alone high gives B.
FlashChip SelectedFlashChip() {
  constexpr uint8_t kGpioDevice = 0x09;
  constexpr uint8_t kSelectRegister = 0xE5;
  constexpr uint8_t kSelectPins = 0x06;
  constexpr uint8_t kChipBPin = 0x04;
  const uint8_t pins = SuperIo().Register(kGpioDevice, kSelectRegister) & kSelectPins;
  return pins == kChipBPin ? FlashChip::kB : FlashChip::kA;
}

void SetFlashPartId(uint32_t jedec_id) { Spi().jedec_id = jedec_id; }

void SetWeakFlashByte(size_t offset) { Spi().weak_byte = offset; }

const SpiStatistics& SpiControllerStatistics() { return Spi().statistics; }

}  // namespace parlen::virtual_board
