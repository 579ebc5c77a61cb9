#include "platform/spi_flash.h"

#include <algorithm>
#include <span>
#include <utility>

#include "platform/hardware.h"
#include "platform/module_state.h"

namespace parlen {
namespace {

using namespace spi;

constexpr uint32_t KiB = 1024;
constexpr uint32_t MiB = 1024 * KiB;
// Any density that a rule does not list.
constexpr uint32_t kUnknownCapacity = 14 * MiB;
constexpr uint32_t kWaitReads = 0x4000000;
constexpr uint32_t kReadyPolls = 65535;
constexpr uint64_t kSettleTicks = 35;
constexpr int kAttempts = 3;
constexpr uint16_t kSsfcReadId = 0x4242;
constexpr uint16_t kSsfcReadStatus = 0x4032;
constexpr uint16_t kSsfcErase = 0x0026;
constexpr uint16_t kSsfcProgram = 0x0006;
constexpr uint16_t kSsfcWriteStatus = 0x4056;
constexpr uint16_t kSsfcRead = kSsfcDataPhase | kReadIndex << kSsfcIndexShift | kSsfcGo;
constexpr uint8_t kAtmel = 0x1F;
constexpr uint8_t kSst = 0xBF;

constexpr SpiCommandTemplate kSst25VfEsmtCommands = {
    {{{0x02, 3}, {0x03, 2}, {0x20, 3}, {0x05, 0}, {0x9F, 2}, {0x01, 1}, {0x50, 0}}}, 0x06, 1, 4096};
constexpr SpiCommandTemplate kMultiVendorCommands = {
    {{{0x02, 3}, {0x03, 2}, {0xD8, 3}, {0x05, 0}, {0x9F, 0}, {0x01, 1}, {0x00, 0}}},
    0x06,
    256,
    65536};
constexpr SpiCommandTemplate kAtmelCommands = {
    {{{0x02, 3}, {0x03, 2}, {0x20, 3}, {0x05, 0}, {0x9F, 0}, {0x01, 1}, {0x39, 0}}},
    0x06,
    256,
    4096};
constexpr SpiCommandTemplate kSst25LfCommands = {
    {{{0x02, 3}, {0x03, 2}, {0x20, 3}, {0x05, 0}, {0x90, 2}, {0x01, 1}, {0x50, 1}}}, 0x06, 1, 4096};

enum class Capacity : uint8_t { kStandard, kAlternative, kSst, kIntel, kFixed };

struct DensityRow {
  uint8_t density;
  uint32_t capacity;
};
constexpr DensityRow kStandardDensities[] = {
    {0x10, 64 * KiB}, {0x11, 128 * KiB}, {0x12, 256 * KiB}, {0x13, 512 * KiB},
    {0x14, 1 * MiB},  {0x15, 2 * MiB},   {0x16, 4 * MiB},   {0x17, 8 * MiB},
    {0x18, 16 * MiB}, {0x36, 4 * MiB},   {0x37, 8 * MiB}};
constexpr DensityRow kAlternativeDensities[] = {
    {0x12, 512 * KiB}, {0x13, 1 * MiB},  {0x14, 2 * MiB}, {0x15, 4 * MiB},
    {0x16, 8 * MiB},   {0x17, 16 * MiB}, {0x46, 4 * MiB}};
constexpr DensityRow kSstDensities[] = {{0x01, 2 * MiB},   {0x02, 4 * MiB},   {0x41, 2 * MiB},
                                        {0x43, 8 * MiB},   {0x4A, 4 * MiB},   {0x4B, 8 * MiB},
                                        {0x8C, 256 * KiB}, {0x8D, 512 * KiB}, {0x8E, 1 * MiB}};
constexpr DensityRow kIntelDensities[] = {{0x11, 2 * MiB}, {0x15, 2 * MiB}, {0x12, 4 * MiB},
                                          {0x16, 4 * MiB}, {0x13, 8 * MiB}, {0x17, 8 * MiB}};

// One row of an identify function's table. Zero fields keep the template's value.
struct PartRow {
  std::initializer_list<uint16_t> ids;
  std::string_view name;
  Capacity capacity;
  uint32_t erase_size = 0;
  uint8_t erase_opcode = 0;
  uint32_t fixed_capacity = 0;
};

struct IdentifyTable {
  const SpiCommandTemplate& commands;
  std::span<const PartRow> rows;
};

constexpr uint32_t kStmLargeErase = 262144;

const PartRow kSst25VfEsmtRows[] = {
    {{0x208C}, "ESMT 25L T Series", Capacity::kStandard},
    {{0x218C}, "ESMT 25L B Series", Capacity::kStandard},
    {{0x25BF}, "SST 25VF Series", Capacity::kSst},
};
const PartRow kJedecRows[] = {
    {{0x408C, 0x418C}, "ESMT 25L QA/PA Series", Capacity::kStandard, 4096, 0x20},
    {{0x0201}, "Spansion 25FL Series", Capacity::kAlternative, 65536, 0xD8},
    {{0x2001}, "Spansion 25FL(P) Series", Capacity::kStandard, 65536, 0xD8},
    {{0x201C}, "EON 25P Series", Capacity::kStandard, 65536, 0xD8},
    {{0x2020}, "STM/Micron/Numonyx 25P Series", Capacity::kStandard, 65536, 0xD8},
    {{0x20C2, 0x24C2, 0x25C2, 0x5EC2}, "MXIC 25L/U Series", Capacity::kStandard, 4096, 0x20},
    {{0x26BF}, "SST 26VF Series", Capacity::kSst, 4096, 0xD8},
    {{0x301C, 0x311C, 0x381C, 0x701C}, "EON 25F/Q/S/QH Series", Capacity::kStandard, 4096, 0x20},
    {{0x3037, 0x4037}, "AMIC 25L/LQ Series", Capacity::kStandard, 4096, 0x20},
    {{0x30EF, 0x40EF, 0x50EF, 0x60EF}, "Winbond 25X/Q Series", Capacity::kStandard, 4096, 0x20},
    {{0x32F8}, "FIDELIX 25Q Series", Capacity::kStandard, 4096, 0x20},
    {{0x377F}, "AMIC 25L Series", Capacity::kAlternative, 4096, 0xD8},
    {{0x4001}, "Spansion 25FL(K) Series", Capacity::kStandard, 4096, 0x20},
    {{0x7020, 0x7120}, "STM/Micron/Numonyx 25PF/PX Series", Capacity::kStandard, 4096, 0x20},
    {{0x8020}, "STM/Numonyx 25PE Series", Capacity::kStandard, 256, 0xDB},
    {{0x8989}, "Intel/Numonyx 25F160/320", Capacity::kIntel, 65536, 0xD8},
    {{0x9D7F}, "PMC 25LV/LQ Series", Capacity::kAlternative, 4096, 0xD7},
    {{0xBA20, 0xBB20}, "Micron/Numonyx 25Q Series", Capacity::kStandard, 4096, 0x20},
    {{0x40A1}, "Fudan FM25Q Series", Capacity::kStandard, 4096, 0x20},
    {{0x40C8, 0x60C8}, "GigaDevice 25Q Series", Capacity::kStandard, 4096, 0x20},
};
const PartRow kAtmelRows[] = {
    {{0x441F}, "ATMEL 26DF041/25DF041", Capacity::kFixed, 0, 0, 512 * KiB},
    {{0x451F}, "ATMEL 26DF081/25DF081", Capacity::kFixed, 0, 0, 1 * MiB},
    {{0x461F, 0x861F}, "ATMEL 26DF161/25DQ161", Capacity::kFixed, 0, 0, 2 * MiB},
    {{0x471F}, "ATMEL 26DF321/25DF321", Capacity::kFixed, 0, 0, 4 * MiB},
    {{0x481F}, "ATMEL 26DF641/25DF641", Capacity::kFixed, 0, 0, 8 * MiB},
};
const PartRow kSst25LfRows[] = {
    {{0x44BF}, "SST 25LF040", Capacity::kFixed, 0, 0, 512 * KiB},
    {{0x80BF}, "SST 25LF080", Capacity::kFixed, 0, 0, 1 * MiB},
};

const IdentifyTable kIdentifyTables[] = {{kSst25VfEsmtCommands, kSst25VfEsmtRows},
                                         {kMultiVendorCommands, kJedecRows},
                                         {kAtmelCommands, kAtmelRows},
                                         {kSst25LfCommands, kSst25LfRows}};

uint32_t CapacityOf(std::span<const DensityRow> rows, uint8_t density) {
  const auto row = std::ranges::find(rows, density, &DensityRow::density);
  return row == rows.end() ? kUnknownCapacity : row->capacity;
}

uint32_t CapacityOf(const PartRow& row, uint8_t density) {
  switch (row.capacity) {
    case Capacity::kStandard:
      return CapacityOf(kStandardDensities, density);
    case Capacity::kAlternative:
      return CapacityOf(kAlternativeDensities, density);
    case Capacity::kSst:
      return CapacityOf(kSstDensities, density);
    case Capacity::kIntel:
      return CapacityOf(kIntelDensities, density);
    case Capacity::kFixed:
      break;
  }
  return row.fixed_capacity;
}

std::optional<SpiFlashPart> MatchPart(const IdentifyTable& table, uint32_t jedec_id) {
  const uint16_t part_id = static_cast<uint16_t>(jedec_id);
  const auto row = std::ranges::find_if(
      table.rows, [&](const PartRow& row) { return std::ranges::count(row.ids, part_id) != 0; });
  if (row == table.rows.end()) return std::nullopt;
  SpiFlashPart part{.name = row->name,
                    .commands = table.commands,
                    .capacity = CapacityOf(*row, static_cast<uint8_t>(jedec_id >> 16)),
                    .jedec_id = jedec_id & 0xFFFFFF};
  if (row->erase_opcode) {
    part.commands.opcodes[kEraseIndex].code = row->erase_opcode;
    part.commands.erase_size = row->erase_size;
  }
  if (part_id == 0x2020 && part.capacity == 16 * MiB) part.commands.erase_size = kStmLargeErase;
  if (part_id == 0x218C) part.commands.opcodes[kSecondPrefixIndex] = {};
  if (part_id == 0x25BF && part.capacity >= 8 * MiB) part.commands.program_unit = spi::kPageSize;
  part.program_unit = part.commands.program_unit;
  part.erase_size = part.commands.erase_size;
  return part;
}

struct SpiDriverState {
  std::optional<SpiFlashPart> part;
  uint64_t base = kSpiControllerBase;
  std::optional<uint32_t> region_end;
  bool virtual_mode = false;
  bool locked = false;
};

SpiDriverState& Driver() { return State<SpiDriverState>(); }

template <typename T>
T ReadRegister(uint32_t offset) {
  return ReadMmio<T>(Driver().base + offset);
}

template <typename T>
void WriteRegister(uint32_t offset, T value) {
  WriteMmio<T>(Driver().base + offset, value);
}

void LoadOpcodeMenu(const SpiCommandTemplate& commands) {
  if (commands.opcodes[kReadIdIndex].code == 0) return;
  uint32_t menu_low = 0;
  uint32_t menu_high = uint32_t{kFixedOpcode} << 24;
  uint16_t types = uint16_t{kReadAddress} << (2 * kFixedIndex);
  for (size_t index = 0; index < commands.opcodes.size(); ++index) {
    const SpiOpcode opcode = commands.opcodes[index];
    (index < 4 ? menu_low : menu_high) |= uint32_t{opcode.code} << (8 * (index % 4));
    types |= (opcode.type & 3) << (2 * index);
  }
  WriteRegister<uint32_t>(kOpmenu, menu_low);
  WriteRegister<uint32_t>(kOpmenu + 4, menu_high);
  WriteRegister<uint16_t>(kOptype, types);
  WriteRegister<uint16_t>(kPreop,
                          commands.first_prefix | commands.opcodes[kSecondPrefixIndex].code << 8);
}

// Waits for a cycle to end and clears its status. False when it failed or never ended.
bool WaitSpiCycle(bool hardware_too) {
  bool ok = true;
  if (hardware_too) {
    uint8_t status = 0;
    uint32_t reads = 0;
    do status = ReadRegister<uint8_t>(kHsfs);
    while ((status & kHsfsInProgress) && !(status & kHsfsDone) && ++reads < kWaitReads);
    ok = !(status & kHsfsInProgress) || (status & kHsfsDone);
    ok = ok && !(status & (kHsfsError | kHsfsAccessError));
    WriteRegister<uint8_t>(kHsfs, kHsfsClear);
  }
  uint8_t status = 0;
  uint32_t reads = 0;
  do status = ReadRegister<uint8_t>(kSsfs);
  while ((status & kSsfsInProgress) && !(status & kSsfsDone) && ++reads < kWaitReads);
  ok = ok && (!(status & kSsfsInProgress) || (status & kSsfsDone));
  ok = ok && !(status & (kSsfsError | kSsfsAccessError));
  WriteRegister<uint8_t>(kSsfs, kSsfsClear);
  return ok;
}

// Runs one software-sequenced cycle and tells whether it ended well.
bool RunCycle(uint16_t control) {
  WriteRegister<uint16_t>(kSsfc, control);
  return WaitSpiCycle(false);
}

uint8_t ReadStatus() { return RunCycle(kSsfcReadStatus) ? ReadRegister<uint8_t>(kFdata) : 0xFF; }

bool WaitFlashReady() {
  for (uint32_t poll = 0; poll < kReadyPolls; ++poll) {
    if (!RunCycle(kSsfcReadStatus)) return false;
    if (!(ReadRegister<uint8_t>(kFdata) & kStatusBusy)) return true;
  }
  return false;
}

uint32_t ReadJedecId(const SpiCommandTemplate& commands) {
  EnableAcpiIo();  // for the pause
  LoadOpcodeMenu(commands);
  WriteRegister<uint32_t>(kFaddr, 0);
  const bool ok = RunCycle(kSsfcReadId);
  StallTimerTicks(kSettleTicks);
  return ok ? ReadRegister<uint32_t>(kFdata) & 0xFFFFFF : 0xFFFFFF;
}

bool Identify(const IdentifyTable& table) {
  std::optional<SpiFlashPart> part = MatchPart(table, ReadJedecId(table.commands));
  if (!part) return false;
  Driver().part = *part;
  LoadOpcodeMenu(part->commands);
  return true;
}

// The top of the 4 GiB space maps onto the end of the BIOS region.
uint32_t FlashLinearAddress(uint32_t address) {
  std::optional<uint32_t>& end = Driver().region_end;
  constexpr uint32_t kLimitMask = 0x1FFF;
  if (!end) end = ((ReadRegister<uint32_t>(kFreg1) >> 16 & kLimitMask) << 12) + kFlashBlockSize;
  return address + *end;
}

void ReadData(MutableByteView into) {
  for (size_t offset = 0; offset < into.size(); offset += sizeof(uint32_t)) {
    const uint32_t word = ReadRegister<uint32_t>(kFdata + offset);
    CopyBytes(into.subspan(offset), BytesOf(word));
  }
}

void WriteData(ByteView from) {
  constexpr int kWrites = 300;
  for (size_t offset = 0; offset < from.size(); offset += sizeof(uint32_t)) {
    uint32_t word = 0xFFFFFFFF;
    CopyBytes(MutableBytesOf(word), from.subspan(offset));
    for (int write = 0; write < kWrites; ++write) {
      WriteRegister<uint32_t>(kFdata + offset, word);
      if (ReadRegister<uint32_t>(kFdata + offset) == word) break;
    }
  }
}

size_t ChunkAt(uint32_t linear, size_t remaining) {
  return std::min<size_t>({remaining, kFdataSize, kPageSize - linear % kPageSize});
}

// Reads through the memory-mapped window, a word at a time where it can.
size_t ReadMapped(uint32_t address, MutableByteView into) {
  const size_t count = std::min(into.size(), kFdataSize);
  for (size_t offset = 0; offset < count;) {
    if (count - offset >= sizeof(uint32_t)) {
      CopyBytes(into.subspan(offset), BytesOf(ReadMmio<uint32_t>(address + offset)));
      offset += sizeof(uint32_t);
    } else {
      into[offset] = ReadMmio<uint8_t>(address + offset);
      ++offset;
    }
  }
  return count;
}

// Compares `length` bytes with `expected`, or with 0xFF when there is none.
bool CompareFlashRange(uint32_t address, ByteView expected, uint32_t length, bool controller) {
  uint8_t chunk[kFdataSize];
  for (uint32_t done = 0; done < length;) {
    const MutableByteView into =
        std::span(chunk).first(std::min<size_t>(length - done, kFdataSize));
    const size_t count =
        controller ? SpiFlashRead(address + done, into) : ReadMapped(address + done, into);
    if (count == 0) return false;
    for (size_t index = 0; index < count; ++index) {
      if (chunk[index] != (expected.empty() ? 0xFF : expected[done + index])) return false;
    }
    done += count;
  }
  return true;
}

bool ThroughController() {
  constexpr uint8_t kTopSwap = 0x01;
  return (ReadMmio<uint8_t>(kSpiTopSwapRegister) & kTopSwap) && !Driver().virtual_mode;
}

bool EraseUnit(uint32_t address, uint32_t size) {
  if (CompareFlashRange(address, {}, size, true)) return true;
  bool erased = false;
  for (int attempt = 0; attempt < kAttempts && !erased; ++attempt) {
    WaitSpiCycle(true);
    WriteRegister<uint32_t>(kFaddr, FlashLinearAddress(address));
    const bool cycle = RunCycle(kSsfcErase) && WaitFlashReady();
    uint8_t first = 0;
    erased = cycle && SpiFlashRead(address, MutableBytesOf(first)) == 1 && first == 0xFF;
  }
  StallTimerTicks(kSettleTicks);
  return erased;
}

}  // namespace

std::optional<SpiFlashPart> LookUpSpiPart(uint32_t jedec_id) {
  for (const IdentifyTable& table : kIdentifyTables) {
    if (auto part = MatchPart(table, jedec_id)) return part;
  }
  return std::nullopt;
}

bool IdentifySst25VfEsmt() { return Identify(kIdentifyTables[0]); }
bool IdentifySpiPartByJedecId() { return Identify(kIdentifyTables[1]); }
bool IdentifyAtmel26Df() { return Identify(kIdentifyTables[2]); }
bool IdentifySst25Lf() { return Identify(kIdentifyTables[3]); }

const SpiFlashPart* SpiFlashDevice() {
  const std::optional<SpiFlashPart>& part = Driver().part;
  return part ? &*part : nullptr;
}

void ForgetSpiFlashDevice() {
  Driver().part.reset();
  Driver().region_end.reset();
}

size_t SpiFlashRead(uint32_t address, MutableByteView buffer) {
  const uint32_t linear = FlashLinearAddress(address);
  const size_t count = ChunkAt(linear, buffer.size());
  if (count == 0) return 0;
  WriteRegister<uint32_t>(kFaddr, linear);
  if (!RunCycle(kSsfcRead | (count - 1) << kSsfcCountShift)) return 0;
  ReadData(buffer.first(count));
  return count;
}

bool SpiFlashReadAll(uint32_t address, MutableByteView buffer) {
  for (size_t done = 0; done < buffer.size();) {
    const size_t count = SpiFlashRead(address + done, buffer.subspan(done));
    if (count == 0) return false;
    done += count;
  }
  return true;
}

bool SpiFlashEraseBlock(uint32_t address) {
  const SpiFlashPart* part = SpiFlashDevice();
  if (!part || part->erase_size == 0) return false;
  bool erased = true;
  for (uint32_t unit = 0; unit < kFlashBlockSize / part->erase_size; ++unit) {
    erased = EraseUnit(address + unit * part->erase_size, part->erase_size) && erased;
  }
  return erased;
}

size_t SpiFlashProgram(uint32_t address, ByteView source) {
  const SpiFlashPart* part = SpiFlashDevice();
  if (!part || source.empty()) return 0;
  const uint32_t linear = FlashLinearAddress(address);
  size_t length = 1;
  if (part->program_unit != 1 && linear % 2 == 0) length = ChunkAt(linear, source.size());
  const ByteView chunk = source.first(length);
  if (std::ranges::all_of(chunk, [](uint8_t byte) { return byte == 0xFF; })) return length;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    WriteData(chunk);
    WaitSpiCycle(true);
    WriteRegister<uint32_t>(kFaddr, linear);
    const uint16_t control = static_cast<uint16_t>((length + 63) << kSsfcCountShift | kSsfcProgram);
    if (RunCycle(control) && WaitFlashReady() && CompareFlashRange(address, chunk, length, true)) {
      return length;
    }
  }
  return 0;
}

bool SpiFlashProgramAll(uint32_t address, ByteView source) {
  for (size_t done = 0; done < source.size();) {
    const size_t count = SpiFlashProgram(address + done, source.subspan(done));
    if (count == 0) return false;
    done += count;
  }
  return true;
}

bool SpiFlashIsErased(uint32_t address) {
  return CompareFlashRange(address, {}, kFlashBlockSize, ThroughController());
}

bool SpiFlashVerify(uint32_t address, ByteView expected) {
  return CompareFlashRange(address, expected, expected.size(), ThroughController());
}

void SpiFlashClearProtection(uint32_t address) {
  const SpiFlashPart* part = SpiFlashDevice();
  if (!part) return;
  const uint32_t linear = FlashLinearAddress(address);
  if (linear != 0) WriteRegister<uint32_t>(kFaddr, linear);
  const uint8_t mask = part->manufacturer() == kAtmel ? 0x0C : 0x1C;
  if (!(ReadStatus() & mask)) return;
  WaitSpiCycle(true);
  WriteRegister<uint8_t>(kFdata, 0);
  WriteRegister<uint32_t>(kFaddr, linear);
  const uint16_t second_prefix = part->manufacturer() == kSst ? kSsfcSecondPrefix : 0;
  if (RunCycle(kSsfcWriteStatus | second_prefix)) WaitFlashReady();
}

bool SpiFlashLock() { return !std::exchange(Driver().locked, true); }

void SpiFlashUnlock() { Driver().locked = false; }

void SpiFlashSetVirtualMode(EFI_RUNTIME_SERVICES& runtime) {
  using ConvertPointer = EFI_STATUS(EFIAPI*)(size_t disposition, void** address);
  Driver().virtual_mode = true;
  auto* base = reinterpret_cast<void*>(Driver().base);
  reinterpret_cast<ConvertPointer>(runtime.ConvertPointer)(0, &base);
  Driver().base = reinterpret_cast<uint64_t>(base);
}

}  // namespace parlen
