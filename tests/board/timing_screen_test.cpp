#include "board/memory_timing/timing_screen.h"

#include "resources/string_ids.h"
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

// In every language at both sizes the slot selector's label stays clear of its arrow, the slot
// list's labels stay inside the list in the same size, and the module texts' names end before the
// line that parts them from the values.
TEST_F(TimingScreenTest, TranslatedLabelsStayClearOfTheArrowAndTheLines) {
  // In the picture: the title's place, the slot button's and its arrow's, the line after the
  // module texts' names. The list hangs under the button, as wide.
  constexpr Point kTitle{130, 30};
  constexpr Rect kSlotButton{10, 15, 110, 28};
  constexpr int kArrowLeft = 91;
  constexpr int kListTop = 30;
  constexpr int kNamesEnd = 249;
  constexpr int kBand =
      4;  // Clear pixels, at the least, between a label and what it must not touch.
  const std::vector<EFI_STRING_ID> module_names = {strings::kModuleSize, strings::kMaxBandwidth,
                                                   strings::kSpdExtension};
  for (const host::Resolution mode : {host::Resolution{1024, 768}, host::Resolution{1920, 1080}}) {
    machine_.options().modes = {mode};
    for (const Language& language : kLanguages) {
      SCOPED_TRACE(testing::Message() << language.code << " " << mode.width);
      SetLanguage(language.code);
      EnterSetup();
      GoToTab(language.tools);
      Open(u"Timingbench");
      const auto title =
          FindSizedText(machine_.display(), OwnString(strings::kMemorySlotSelection));
      ASSERT_EQ(title.size(), 1u);
      const Point origin = title.front().place.origin() - kTitle;
      const Rect button = kSlotButton.Moved(origin);
      const std::u16string prefix = OwnString(strings::kTimingSlot);
      const auto label = FindSizedText(machine_.display(), prefix + u" A1");
      ASSERT_EQ(label.size(), 1u);
      EXPECT_GE(label.front().place.x, button.x + kBand);
      EXPECT_LE(label.front().place.right() + kBand, button.x + kArrowLeft);
      for (const EFI_STRING_ID id : module_names) {
        const auto name = FindSizedText(machine_.display(), OwnString(id));
        ASSERT_EQ(name.size(), 1u);
        EXPECT_LE(name.front().place.right() + kBand, origin.x + kNamesEnd);
      }
      SaveLanguageShot("timing", language.code);
      machine_.Press(u'+');  // Opens the list.
      SaveLanguageShot("timing-list", language.code);
      const Rect list = button.Moved({0, kListTop});
      for (const char16_t* slot : {u" A1", u" A2", u" B1"}) {  // The board's three modules.
        const auto row = FindSizedText(machine_.display(), prefix + slot);
        ASSERT_FALSE(row.empty());
        EXPECT_LE(row.back().place.right() + kBand, list.right());
        EXPECT_EQ(row.back().size, label.front().size);
      }
      machine_.PowerOff();
    }
  }
}

// The description names the Ok button as it reads, and the button reads as every other box's Ok.
TEST_F(TimingScreenTest, TheHintNamesTheOkButtonAsItReadsInEveryLanguage) {
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.code);
    SetLanguage(language.code);
    EnterSetup();
    const std::u16string ok = OwnString(strings::kTimingOk);
    EXPECT_EQ(ok, OwnString(strings::kOk));
    EXPECT_NE(OwnString(strings::kTimingDescription).find(ok), std::u16string::npos);
    machine_.PowerOff();
  }
}

}  // namespace
}  // namespace parlen::test
