#include "virtual_board/memory_info.h"

#include <array>
#include <string>

#include "platform/module_state.h"
#include "platform/print.h"
#include "platform/setup_variable.h"
#include "platform/variables.h"
#include "uefi/services.h"
#include "uefi/vendor/memory_info.h"
#include "virtual_board/memory_modules.h"

namespace parlen::virtual_board {
namespace {

// DDR4-2666: above it the board reaches a rate only by raising its base clock.
constexpr uint8_t kMaxFrequencyCode = 15;

constexpr std::array<const char16_t*, kTimingColumns> kColumnNames = {u"JEDEC", u"XMP 1", u"XMP 2",
                                                                      u"DDR4-2133", u"DDR4-1866"};
constexpr std::array<const char16_t*, kTimingRows> kRowNames = {
    u"Speed", u"Voltage", u"tCL",    u"tRCD", u"tRP",   u"tRAS",
    u"tRFC",  u"tRRD_S",  u"tRRD_L", u"tFAW", u"tCCD_L"};

namespace text {
enum : size_t { kType, kSize, kPartNumber, kBandwidth, kMaker, kRanks, kVoltage, kSpdExtension };
}

struct MemoryInfoState {
  MemoryInfoProtocol service{};
  std::array<MemorySlotEntry, kMemorySlots> entries{};
  std::array<MemoryModuleRecord, kMemorySlots> records{};
  std::array<std::array<std::u16string, kModuleTexts>, kMemorySlots> texts;
};

MemoryInfoState& Info() { return State<MemoryInfoState>(); }

uint16_t Clocks(uint32_t picoseconds, uint32_t tck) {
  return static_cast<uint16_t>((picoseconds + tck - 1) / tck);
}

void SetCell(TimingCell& cell, uint16_t value, std::u16string_view text) {
  cell = {};
  cell.Value = value;
  text.copy(cell.Text, std::size(cell.Text) - 1);
}

// A profile's column. A bin's rate and clock stand in for the profile's own.
void FillColumn(std::span<TimingCell, kTimingRows> cells, const ModuleProfile& profile,
                uint16_t rate, uint32_t tck) {
  const std::array<uint16_t, kTimingRows> values = {
      rate,
      static_cast<uint16_t>(profile.millivolts / 10),
      Clocks(profile.taa, tck),
      Clocks(profile.trcd, tck),
      Clocks(profile.trp, tck),
      Clocks(profile.tras, tck),
      Clocks(profile.trfc, tck),
      Clocks(profile.trrd_s, tck),
      Clocks(profile.trrd_l, tck),
      Clocks(profile.tfaw, tck),
      Clocks(profile.tccd_l, tck),
  };
  for (size_t row = 0; row < kTimingRows; ++row) {
    SetCell(cells[row], values[row], UnicodeSPrint(u"%d", values[row]));
  }
  SetCell(cells[1], values[1],
          UnicodeSPrint(u"%d.%02d V", profile.millivolts / 1000, profile.millivolts / 10 % 100));
}

void FillRecord(size_t slot, const MemoryModule& module) {
  MemoryModuleRecord& record = Info().records[slot];
  record = {};
  auto column = [&](size_t index) {
    return std::span<TimingCell, kTimingRows>(record.Cells[index]);
  };
  FillColumn(column(0), module.jedec, module.jedec.rate, module.jedec.tck);
  record.ColumnPresent[0] = 1;
  if (module.xmp1) {
    FillColumn(column(1), *module.xmp1, module.xmp1->rate, module.xmp1->tck);
    record.ColumnPresent[1] = 1;
  }
  if (module.xmp2) {
    FillColumn(column(2), *module.xmp2, module.xmp2->rate, module.xmp2->tck);
    record.ColumnPresent[2] = 1;
  }
  // The standard speeds that the module reaches, in its own nanoseconds.
  if (module.jedec.tck <= kTck2133) {
    FillColumn(column(3), module.jedec, 2133, kTck2133);
    record.ColumnPresent[3] = 1;
  }
  if (module.jedec.tck <= kTck1866) {
    FillColumn(column(4), module.jedec, 1866, kTck1866);
    record.ColumnPresent[4] = 1;
  }
  auto& texts = Info().texts[slot];
  texts = {};
  texts[text::kType] = u"DDR4 UDIMM";
  texts[text::kSize] = UnicodeSPrint(u"%d MB", ModuleSizeMb(module));
  texts[text::kPartNumber] = UnicodeSPrint(u"%a", module.part_number);
  const uint32_t bandwidth = module.jedec.rate * 8u / 100 * 100;
  texts[text::kBandwidth] = UnicodeSPrint(u"PC4-%d (%d MHz)", bandwidth, module.jedec.rate / 2);
  texts[text::kRanks] = UnicodeSPrint(u"%d", (module.organisation >> 3 & 0x07) + 1);
  texts[text::kVoltage] = u"1.20 V";
  texts[text::kSpdExtension] = module.xmp1 ? u"XMP 2.0" : u"None";
  for (size_t index = 0; index < kModuleTexts; ++index) {
    record.ModuleTexts[index] = texts[index].c_str();
  }
  for (size_t index = 0; index < kTimingColumns; ++index)
    record.ColumnNames[index] = kColumnNames[index];
  for (size_t index = 0; index < kTimingRows; ++index) record.RowNames[index] = kRowNames[index];
}

EFI_STATUS EFIAPI Refresh() {
  MemoryInfoState& info = Info();
  for (size_t slot = 0; slot < kMemorySlots; ++slot) {
    const auto& module = FittedModules()[slot];
    info.entries[slot] = {.Reserved = 0, .Populated = module.has_value(), .Record = nullptr};
    if (!module) continue;
    FillRecord(slot, *module);
    info.entries[slot].Record = &info.records[slot];
  }
  return EFI_SUCCESS;
}

}  // namespace

void InstallMemoryInfo() {
  MemoryInfoState& info = Info();
  Refresh();
  info.service.Refresh = Refresh;
  info.service.SlotCount = kMemorySlots;
  info.service.Slots = info.entries.data();
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &info.service);
  const NBPlatformData limits{.Reserved = {}, .MaxFrequencyCode = kMaxFrequencyCode};
  WriteVariable(u"NBPlatformData", kSetupVariableGuid, kVolatileBootVariable, BytesOf(limits));
}

void ShowMemoryTimings() {
  if (auto* show = Info().service.ShowTimingScreen) show();
}

}  // namespace parlen::virtual_board
