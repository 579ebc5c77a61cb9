#include "board/memory_timing/timing_screen.h"

#include "tests/support/setup_machine.h"
#include "uefi/services.h"
#include "uefi/vendor/memory_info.h"

namespace parlen::test {
namespace {

class TimingScreenTest : public SetupMachine {
 protected:
  void OpenTimingbench() {
    EnterSetup();
    GoToTab(u"Tools");
    Open(u"Timingbench");
    ASSERT_TRUE(Shows(u"Memory Slot Selection"));
  }

  // From the grid's first cell: to the slot selector, down to the third module (B1), and back to
  // the first row of the grid.
  void SelectThirdModule() {
    machine_.Press({keys::kTab, keys::kTab, keys::kDown, keys::kDown, keys::kTab, keys::kDown});
  }
};

TEST_F(TimingScreenTest, StoresAnXmpRateThroughARaisedBaseClockAfterOk) {
  OpenTimingbench();
  EXPECT_TRUE(Shows(u"Slot  A1"));
  SelectThirdModule();
  EXPECT_TRUE(Shows(u"Slot  B1"));
  EXPECT_TRUE(Shows(u"3466"));
  machine_.Press({keys::kRight, keys::kEnter});  // XMP 1, frequency.
  machine_.Press({keys::kTab, keys::kEnter});    // Ok.
  ASSERT_TRUE(Shows(u">>> Speed = 3466"));
  machine_.Press({keys::kLeft, keys::kEnter});  // Ok in the question.
  EXPECT_FALSE(Shows(u"Memory Slot Selection"));
  SaveAndReset();
  const Setup setup = StoredSetup();
  EXPECT_EQ(setup.memory_timings.frequency, 15);
  EXPECT_EQ(setup.clock_value, 1300);
  EXPECT_EQ(setup.memory_frequency_source, 0);
}

TEST_F(TimingScreenTest, EscapeWritesNothingWhateverWasChosen) {
  OpenTimingbench();
  const Setup before = StoredSetup();
  machine_.Press({keys::kUp, keys::kEnter});  // The whole JEDEC column.
  machine_.Press(keys::kEscape);
  EXPECT_FALSE(Shows(u"Memory Slot Selection"));
  SaveAndReset();
  EXPECT_TRUE(SameBytes(BytesOf(StoredSetup()), BytesOf(before)));
}

TEST_F(TimingScreenTest, CancelInTheQuestionKeepsTheScreenAndItsChoices) {
  OpenTimingbench();
  machine_.Press({keys::kDown, keys::kDown, keys::kEnter});  // tCL of the JEDEC column.
  machine_.Press({keys::kTab, keys::kEnter, keys::kEnter});  // Ok, then Cancel.
  EXPECT_TRUE(Shows(u"Memory Slot Selection"));
  machine_.Press({keys::kEnter, keys::kLeft, keys::kEnter});  // Ok again, and Ok.
  EXPECT_FALSE(Shows(u"Memory Slot Selection"));
  SaveAndReset();
  EXPECT_EQ(StoredSetup().memory_timings.cas_latency, 15);
}

// The board's memory service, as it answers with every slot empty.
EFI_STATUS EFIAPI FindNoModule() {
  auto* memory = LocateProtocol<MemoryInfoProtocol>();
  for (uint8_t slot = 0; slot < memory->SlotCount; ++slot) memory->Slots[slot].Populated = 0;
  return EFI_SUCCESS;
}

TEST_F(TimingScreenTest, WithoutAModuleTheScreenOpensTakesNoChoiceAndCloses) {
  EnterSetup();
  const Setup before = StoredSetup();
  auto* memory = LocateProtocol<MemoryInfoProtocol>();
  ASSERT_NE(memory, nullptr);
  memory->Refresh = FindNoModule;
  GoToTab(u"Tools");
  Open(u"Timingbench");
  ASSERT_TRUE(Shows(u"Memory Slot Selection"));
  EXPECT_FALSE(Shows(u"Slot  A1"));
  // The grid, its headers, the slot selector and its list.
  machine_.Press({keys::kRight, keys::kDown, keys::kEnter, keys::kUp, keys::kUp, keys::kEnter});
  machine_.Press({keys::kTab, keys::kTab, keys::kDown, keys::kUp, u'+', keys::kDown, keys::kEscape,
                  u'+', keys::kEnter});
  ASSERT_TRUE(Shows(u"Memory Slot Selection"));
  machine_.Press(keys::kEscape);
  EXPECT_FALSE(Shows(u"Memory Slot Selection"));
  SaveAndReset();
  EXPECT_TRUE(SameBytes(BytesOf(StoredSetup()), BytesOf(before)));
}

}  // namespace
}  // namespace parlen::test
