#include "board/memory_timing/timing_data.h"

#include <algorithm>

#include "platform/browser_data.h"
#include "platform/print.h"
#include "platform/text.h"
#include "platform/variables.h"
#include "uefi/services.h"

namespace parlen {
namespace {

constexpr uint32_t kRateCodeFlag = 0x1000;

struct RateCode {
  uint16_t rate;
  uint8_t code;
};
constexpr RateCode kRateCodes[] = {
    {800, 1},    {1000, 2},   {1066, 3},   {1200, 4},   {1333, 5},   {1400, 6},   {1600, 7},
    {1800, 8},   {1866, 9},   {2000, 10},  {2133, 11},  {2200, 12},  {2400, 13},  {2600, 14},
    {2666, 15},  {2800, 16},  {2933, 17},  {3000, 18},  {3200, 19},  {3050, 101}, {3100, 102},
    {3150, 103}, {3250, 104}, {3300, 105}, {3350, 106}, {3450, 107}, {3500, 108}, {3333, 200},
    {3400, 201}, {3466, 202}, {3600, 203}, {3666, 204}, {3733, 205}, {3866, 206}, {4000, 207},
    {4133, 208}, {4200, 209}, {4266, 210},
};
constexpr uint8_t kLastStockCode = 19;
// Below this limit the platform cannot raise its base clock.
constexpr uint8_t kLowestRaisingLimit = 15;

constexpr RaisedBaseClock kRaisedBaseClocks[] = {
    {101, 1272, 13}, {102, 1293, 13}, {103, 1313, 13}, {104, 1219, 15}, {105, 1032, 19},
    {106, 1257, 15}, {107, 1294, 15}, {108, 1250, 16}, {200, 1042, 19}, {201, 1276, 15},
    {202, 1300, 15}, {203, 1287, 16}, {204, 1250, 17}, {205, 1274, 17}, {206, 1289, 18},
    {207, 1250, 19}, {208, 1292, 19}, {209, 1575, 15}, {210, 1600, 15},
};

struct Bounds {
  uint16_t low;
  uint16_t high;
};
constexpr uint8_t Clamp8(uint16_t value, Bounds bounds) {
  return static_cast<uint8_t>(std::clamp(value, bounds.low, bounds.high));
}

void StoreFrequency(Setup& setup, uint16_t rate, uint8_t max_code) {
  const uint8_t code = MemoryRateCode(rate) & 0xFF;
  setup.memory_frequency_source = 0;
  if (code >= 1 && code <= kLastStockCode) {
    setup.clock_value = 0;
    if (max_code >= code) setup.memory_timings.frequency = code;
    return;
  }
  if (max_code < kLowestRaisingLimit) return;
  if (const auto raised = FindRaisedBaseClock(code)) {
    setup.clock_value = raised->base_clock;
    setup.memory_timings.frequency = raised->ratio_code;
  }
}

uint8_t MaxFrequencyCode() {
  const auto variable = ReadVariable(u"NBPlatformData", kSetupVariableGuid);
  if (!variable || variable->data.size() != sizeof(NBPlatformData)) return 0;
  return Load<NBPlatformData>(variable->data)->MaxFrequencyCode;
}

std::u16string_view CellText(const TimingCell& cell) {
  return {cell.Text, std::find(std::begin(cell.Text), std::end(cell.Text), u'\0')};
}

std::u16string_view TextOf(const char16_t* text) { return text ? std::u16string_view(text) : u""; }

}  // namespace

MemoryModules LoadMemoryModules() {
  MemoryModules modules;
  auto* service = LocateProtocol<MemoryInfoProtocol>();
  if (!service || !service->Refresh || Failed(service->Refresh()) || !service->Slots) {
    return modules;
  }
  modules.slot_count = service->SlotCount;
  for (uint16_t index = 0; index < service->SlotCount && index < kMaxTimingSlots; ++index) {
    const MemorySlotEntry& entry = service->Slots[index];
    if (!entry.Populated || !entry.Record) continue;
    const MemoryModuleRecord& record = *entry.Record;
    TimingSlot& slot = modules.populated.emplace_back();
    slot.index = index;
    for (size_t column = 0; column < kTimingColumns; ++column) {
      modules.column_names[column] = TextOf(record.ColumnNames[column]);
      slot.column_present[column] = record.ColumnPresent[column] != 0;
      for (size_t row = 0; row < kTimingRows; ++row) {
        slot.values[column][row] = record.Cells[column][row].Value;
        slot.texts[column][row] = CellText(record.Cells[column][row]);
      }
    }
    for (size_t row = 0; row < kTimingRows; ++row) {
      modules.row_names[row] = TextOf(record.RowNames[row]);
    }
    for (size_t text = 0; text < kModuleTexts; ++text) {
      slot.module_texts[text] = TextOf(record.ModuleTexts[text]);
    }
  }
  return modules;
}

bool TimingChoices::any() const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [](const auto& entry) { return entry.chosen; });
}

bool TimingChoices::IsChosen(const TimingSlot& slot, size_t column, size_t row) const {
  const TimingChoice& entry = entries_[row];
  return entry.chosen && entry.slot == slot.index && entry.column == column;
}

void TimingChoices::ToggleCell(const TimingSlot& slot, size_t column, size_t row) {
  if (row >= kTimingRows || !slot.HasCell(column, row)) return;
  if (std::any_of(entries_.begin(), entries_.end(),
                  [&](const auto& entry) { return entry.chosen && entry.slot != slot.index; })) {
    Reset();
  }
  TimingChoice& entry = entries_[row];
  if (IsChosen(slot, column, row)) {
    entry = {};
    return;
  }
  entry = {.chosen = true,
           .slot = slot.index,
           .column = static_cast<uint16_t>(column),
           .row = static_cast<uint16_t>(row),
           .value = slot.values[column][row]};
}

void TimingChoices::ToggleColumn(const TimingSlot& slot, size_t column) {
  if (column >= kTimingColumns) return;
  size_t chosen = 0;
  for (size_t row = 0; row < kTimingRows; ++row) chosen += IsChosen(slot, column, row);
  if (chosen == kTimingRows) return Reset();
  if (!slot.column_present[column]) return;
  for (size_t row = 0; row < kTimingRows; ++row) {
    entries_[row] = {.chosen = true,
                     .slot = slot.index,
                     .column = static_cast<uint16_t>(column),
                     .row = static_cast<uint16_t>(row),
                     .value = slot.values[column][row]};
  }
}

uint32_t MemoryRateCode(uint16_t rate) {
  for (const RateCode& entry : kRateCodes) {
    if (entry.rate == rate) return kRateCodeFlag | entry.code;
  }
  return kRateCodeFlag;
}

std::optional<RaisedBaseClock> FindRaisedBaseClock(uint8_t code) {
  for (const RaisedBaseClock& entry : kRaisedBaseClocks) {
    if (entry.code == code) return entry;
  }
  return std::nullopt;
}

uint16_t StockRate(uint8_t code) {
  for (const RateCode& entry : kRateCodes) {
    if (entry.code == code && code <= kLastStockCode) return entry.rate;
  }
  return 0;
}

std::u16string TimingConfirmation(const TimingChoices& choices, const MemoryModules& modules) {
  std::u16string text = u"Update the memory timing value : \n\n\n";
  for (size_t row = 0; row < kTimingRows; ++row) {
    const TimingChoice& entry = choices[row];
    if (!entry.chosen) continue;
    std::u16string_view cell;
    for (const TimingSlot& slot : modules.populated) {
      if (slot.index == entry.slot) cell = slot.texts[entry.column][row];
    }
    text = UnicodeSPrint(u"%s              >>> %s = %s\n", text, modules.row_names[row], cell);
  }
  return UnicodeSPrint(u"\n%s             Press Ok key to update.\n", text);
}

void StoreMemoryTimings(Setup& setup, const ChosenValues& values, uint8_t max_code) {
  MemoryTimings& memory = setup.memory_timings;
  for (size_t row = 0; row < kTimingRows; ++row) {
    if (!values[row]) continue;
    const uint16_t v = *values[row];
    switch (row) {
      case timing_row::kFrequency:
        StoreFrequency(setup, v, max_code);
        break;
      case 1:
        setup.memory_millivolts = static_cast<uint16_t>(v * 10);
        setup.memory_voltage_offset = 0;
        break;
      case 2:
        memory.cas_latency = Clamp8(v, {4, 31});
        break;
      case 3:
        memory.ras_to_cas_delay = Clamp8(v, {5, 31});
        break;
      case 4:
        memory.row_precharge = Clamp8(v, {5, 31});
        break;
      case 5:
        memory.active_to_precharge = Clamp8(v, {10, 63});
        break;
      case 6:
        memory.refresh_cycle = std::clamp<uint16_t>(v, 15, 1023);
        break;
      case 7:
        memory.row_to_row_short = Clamp8(v, {4, 7});
        break;
      case 8:
        memory.row_to_row_long = Clamp8(v, {4, 7});
        break;
      case 9:
        memory.four_activate_window = Clamp8(v, {10, 63});
        break;
      case 10:
        if (v != 0) memory.cas_to_cas_long = Clamp8(v, {4, 8});
        break;
      default:
        break;
    }
  }
}

void ApplyMemoryTimings(const TimingChoices& choices) {
  const uint8_t max_code = MaxFrequencyCode();
  auto data = GetBrowserData(kSetupVariableName, kSetupVariableGuid);
  if (!data) return;
  auto setup = Load<Setup>(*data);
  auto* service = LocateProtocol<MemoryInfoProtocol>();
  if (!setup || !service || !service->Slots) return;
  ChosenValues values;
  for (size_t row = 0; row < kTimingRows; ++row) {
    const TimingChoice& entry = choices[row];
    if (!entry.chosen || entry.slot >= service->SlotCount) continue;
    const MemoryModuleRecord* record = service->Slots[entry.slot].Record;
    if (!record || entry.column >= kTimingColumns) continue;
    values[row] = record->Cells[entry.column][row].Value;
  }
  StoreMemoryTimings(*setup, values, max_code);
  Store(MutableByteView(*data), 0, *setup);
  SetBrowserData(kSetupVariableName, kSetupVariableGuid, *data);
}

}  // namespace parlen
