/*
 * Checks the choice and the storage of memory timings without a machine. Ticks in a table of
 * slots, columns and rows become choices, the values chosen become fields of the setup structure,
 * and a text lists them for confirmation. MakeSlot gives each filled cell a value that names it,
 * and Stored fills the structure with a pattern first, so that an untouched field can be told from
 * a written one. Row 0 is the memory rate and row 1 the voltage; the later rows used here are
 * timings.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "board/memory_timing/timing_data.h"

namespace parlen {
namespace {

// A slot whose columns 0 and 1 have values in every row but the last, and column 2 none.
TimingSlot MakeSlot(uint16_t index) {
  static const std::u16string kText = u"15";
  TimingSlot slot;
  slot.index = index;
  for (size_t column = 0; column < 2; ++column) {
    slot.column_present[column] = true;
    for (size_t row = 0; row + 1 < kTimingRows; ++row) {
      // The value names its cell: column 1, row 3 holds 103.
      slot.values[column][row] = static_cast<uint16_t>(100 * column + row);
      slot.texts[column][row] = kText;
    }
  }
  return slot;
}

TEST(TimingChoicesTest, TicksOneValueARowForOneSlotAtATime) {
  const TimingSlot a = MakeSlot(0), b = MakeSlot(2);
  TimingChoices choices;
  choices.ToggleCell(a, 0, 3);
  choices.ToggleCell(a, 1, 3);  // Replaces the other column's choice in that row.
  choices.ToggleCell(a, 0, 4);
  // Ticked, slot index 0, column 1, row 3 and the cell's value 103.
  EXPECT_EQ(choices[3], (TimingChoice{true, 0, 1, 3, 103}));
  EXPECT_TRUE(choices.IsChosen(a, 0, 4));
  choices.ToggleCell(a, 0, 4);
  // The second toggle of a cell clears it. The slot becomes kNotChosen, as 0 would be the index of
  // a real slot.
  EXPECT_EQ(choices[4], (TimingChoice{false, kNotChosen, 0, 0, 0}));

  choices.ToggleCell(b, 0, 5);  // Slot B's tick drops every choice of slot A.
  EXPECT_FALSE(choices.IsChosen(a, 1, 3));
  EXPECT_TRUE(choices.IsChosen(b, 0, 5));

  choices.ToggleCell(b, 0, 10);  // Empty cells and absent columns take no tick.
  choices.ToggleCell(b, 2, 1);
  EXPECT_FALSE(choices[10].chosen);
  EXPECT_FALSE(choices[1].chosen);
}

TEST(TimingChoicesTest, TicksAWholeColumnWithItsEmptyCellsAndTwiceNone) {
  const TimingSlot slot = MakeSlot(1);
  TimingChoices choices;
  choices.ToggleColumn(slot, 1);
  for (size_t row = 0; row < kTimingRows; ++row) EXPECT_TRUE(choices.IsChosen(slot, 1, row));
  // Ticking a column includes the empty last row, which a single tick refuses; its value 0 counts
  // as nothing to store.
  EXPECT_EQ(choices[10].value, 0);
  choices.ToggleColumn(slot, 1);
  EXPECT_FALSE(choices.any());
  choices.ToggleColumn(slot, 2);
  EXPECT_FALSE(choices.any());
}

TEST(MemoryRateTest, CodesEveryKnownRate) {
  EXPECT_EQ(MemoryRateCode(800), 0x1001u);
  EXPECT_EQ(MemoryRateCode(2133), 0x100Bu);
  EXPECT_EQ(MemoryRateCode(3200), 0x1013u);
  EXPECT_EQ(MemoryRateCode(3050), 0x1065u);
  EXPECT_EQ(MemoryRateCode(3466), 0x10CAu);
  EXPECT_EQ(MemoryRateCode(4266), 0x10D2u);
  // A rate outside the table gets a low byte of 0, which stands for no code.
  EXPECT_EQ(MemoryRateCode(2932), 0x1000u);
}

// The raised base clock times the multiplied stock rate must give the rate of the code.
TEST(MemoryRateTest, RaisedBaseClocksReachTheirRatesWithinAFifthOfAPercent) {
  for (const uint16_t rate : {3050, 3100, 3150, 3250, 3300, 3350, 3450, 3500, 3333, 3400, 3466,
                              3600, 3666, 3733, 3866, 4000, 4133, 4200, 4266}) {
    // The low byte of the code is the key: 3466 has the code 0x10CA and is looked up as 0xCA.
    const auto raised = FindRaisedBaseClock(MemoryRateCode(rate) & 0xFF);
    ASSERT_TRUE(raised) << rate;
    // The base clock counts in thousandths of the stock clock: 1300 raises the stock rate by 30
    // percent, which is how 3466 is reached.
    const double reached = raised->base_clock * StockRate(raised->ratio_code) / 1000.0;
    EXPECT_NEAR(reached, rate, rate * 0.002) << rate;
  }
}

struct StoreCase {
  size_t row;
  uint16_t value;
  uint8_t max_code;
};

parlen::Setup Stored(StoreCase c) {
  parlen::Setup setup{};
  // A byte that is not written still reads 0x77 afterwards, and a 16-bit field 0x7777.
  std::memset(&setup, 0x77, sizeof setup);
  ChosenValues values;
  values[c.row] = c.value;
  StoreMemoryTimings(setup, values, c.max_code);
  return setup;
}

TEST(StoreMemoryTimingsTest, StoresStockRatesUpToThePlatformsLimit) {
  parlen::Setup setup = Stored({0, 2400, 13});
  EXPECT_EQ(setup.memory_timings.frequency, 13);
  EXPECT_EQ(setup.clock_value, 0);
  EXPECT_EQ(setup.memory_frequency_source, 0);
  // 2400 has the code 13. A limit of 12 leaves the frequency as it was instead of lowering the
  // rate, while the clock and the source are cleared all the same.
  setup = Stored({0, 2400, 12});
  EXPECT_EQ(setup.memory_timings.frequency, 0x77);
  EXPECT_EQ(setup.clock_value, 0);
  EXPECT_EQ(setup.memory_frequency_source, 0);
}

TEST(StoreMemoryTimingsTest, RaisesTheBaseClockOnlyWhereThePlatformAllowsIt) {
  parlen::Setup setup = Stored({0, 3466, 15});
  EXPECT_EQ(setup.memory_timings.frequency, 15);
  EXPECT_EQ(setup.clock_value, 1300);
  EXPECT_EQ(setup.memory_frequency_source, 0);
  // 3466 needs ratio code 15, so a limit of 14 refuses it, and 2932 has no code at all. Unlike a
  // refused stock rate, these leave the clock value alone too.
  for (const StoreCase c : {StoreCase{0, 3466, 14}, StoreCase{0, 2932, 19}}) {
    setup = Stored(c);
    EXPECT_EQ(setup.memory_timings.frequency, 0x77);
    EXPECT_EQ(setup.clock_value, 0x7777);
    EXPECT_EQ(setup.memory_frequency_source, 0);
  }
}

TEST(StoreMemoryTimingsTest, ClampsEachTimingToItsField) {
  // The field takes 10 to 63: 9 is raised to 10, and 70 in the next line is lowered to 63.
  EXPECT_EQ(Stored({5, 9, 0}).memory_timings.active_to_precharge, 10);
  EXPECT_EQ(Stored({5, 70, 0}).memory_timings.active_to_precharge, 63);
  EXPECT_EQ(Stored({2, 3, 0}).memory_timings.cas_latency, 4);
  EXPECT_EQ(Stored({6, 2000, 0}).memory_timings.refresh_cycle, 1023);
  EXPECT_EQ(Stored({7, 9, 0}).memory_timings.row_to_row_short, 7);
  // 0 means that no value was chosen, so the field stays as it was and is not raised to a minimum.
  EXPECT_EQ(Stored({10, 0, 0}).memory_timings.cas_to_cas_long, 0x77);
  EXPECT_EQ(Stored({10, 12, 0}).memory_timings.cas_to_cas_long, 8);
  const parlen::Setup voltage = Stored({1, 135, 0});
  // The table holds hundredths of a volt: 135 becomes 1350 millivolts.
  EXPECT_EQ(voltage.memory_millivolts, 1350);
  EXPECT_EQ(voltage.memory_voltage_offset, 0);
  // Nothing beyond the field moves.
  const parlen::Setup cas = Stored({2, 16, 0});
  EXPECT_EQ(cas.memory_timings.reserved_186, 0x77);
  EXPECT_EQ(cas.memory_timings.ras_to_cas_delay, 0x77);
}

TEST(TimingConfirmationTest, ListsTheChosenRowsBeforeTheQuestion) {
  MemoryModules modules;
  modules.populated.push_back(MakeSlot(3));
  modules.row_names[4] = u"tRP";
  TimingChoices choices;
  // This cell has the value 104 and the text 15; the question shows the text.
  choices.ToggleCell(modules.populated[0], 1, 4);
  EXPECT_EQ(TimingConfirmation(choices, modules),
            u"\nUpdate the memory timing value : \n\n\n"
            u"              >>> tRP = 15\n"
            u"             Press Ok key to update.\n");
}

}  // namespace
}  // namespace parlen
