// The memory-timing screen's model: the modules that the platform's memory service lists, the
// values that the user ticks, and how the ticked values are stored in the Setup variable.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/setup_variable.h"
#include "uefi/vendor/memory_info.h"

namespace parlen {

inline constexpr size_t kMaxTimingSlots = 10;
inline constexpr uint16_t kNotChosen = 255;

namespace timing_row {
inline constexpr size_t kFrequency = 0;
}

// One populated slot. The texts lie in the service's records, which outlive the screen.
struct TimingSlot {
  uint16_t index = 0;  // The service's slot index.
  std::array<std::array<uint16_t, kTimingRows>, kTimingColumns> values{};
  std::array<std::array<std::u16string_view, kTimingRows>, kTimingColumns> texts{};
  std::array<bool, kTimingColumns> column_present{};
  std::array<std::u16string_view, kModuleTexts> module_texts{};

  bool HasCell(size_t column, size_t row) const {
    return column < kTimingColumns && column_present[column] && !texts[column][row].empty();
  }
};

struct MemoryModules {
  uint16_t slot_count = 0;
  std::vector<TimingSlot> populated;  // In the service's order.
  std::array<std::u16string_view, kTimingColumns> column_names{};
  std::array<std::u16string_view, kTimingRows> row_names{};
};

// Asks the service to refresh its records first. Without the service there is no slot.
MemoryModules LoadMemoryModules();

struct TimingChoice {
  bool chosen = false;
  uint16_t slot = kNotChosen;  // The service's slot index.
  uint16_t column = 0;
  uint16_t row = 0;
  uint16_t value = 0;

  bool operator==(const TimingChoice&) const = default;
};

// One choice a timing row; all choices belong to one slot.
class TimingChoices {
 public:
  const TimingChoice& operator[](size_t row) const { return entries_[row]; }
  bool any() const;
  bool IsChosen(const TimingSlot& slot, size_t column, size_t row) const;

  // A cell without a value is left alone. Ticking a slot's cell drops the choices of the others.
  void ToggleCell(const TimingSlot& slot, size_t column, size_t row);
  // All rows of the column, also those without a value; once they are all chosen, none.
  void ToggleColumn(const TimingSlot& slot, size_t column);

 private:
  void Reset() { entries_ = {}; }

  std::array<TimingChoice, kTimingRows> entries_{};
};

// 0x1000 and the code of a data rate in MT/s; the code 0 for a rate that the board does not know.
uint32_t MemoryRateCode(uint16_t rate);

// A rate reached by raising the base clock: the clock in 0.1 MHz, and the stock rate multiplied.
struct RaisedBaseClock {
  uint8_t code;
  uint16_t base_clock;
  uint8_t ratio_code;
};
std::optional<RaisedBaseClock> FindRaisedBaseClock(uint8_t code);
// The stock data rate of a code from 1 to 19, else 0.
uint16_t StockRate(uint8_t code);

// The question of the Ok button, in the platform's row names and the cells' texts.
std::u16string TimingConfirmation(const TimingChoices& choices, const MemoryModules& modules);

// A value for each chosen row, into its field; `max_code` is the highest frequency code that the
// platform allows.
using ChosenValues = std::array<std::optional<uint16_t>, kTimingRows>;
void StoreMemoryTimings(Setup& setup, const ChosenValues& values, uint8_t max_code);

// Into the form browser's copy of Setup; nothing when the copy or the service cannot be had.
void ApplyMemoryTimings(const TimingChoices& choices);

}  // namespace parlen
