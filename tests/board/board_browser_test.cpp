#include "tests/support/setup_machine.h"

namespace parlen::test {
namespace {

// At 1024 x 768 the board's picture lies at (125, 80).
constexpr Point kSlotA1{477, 200};
constexpr Point kRearPanel{168, 200};
constexpr std::u16string_view kA1Line = u"8192MB 1066MHz (DDR4-2133) 15-15-15-36";

class BoardBrowserTest : public SetupMachine {
 protected:
  void OpenBoardview() {
    EnterSetup();
    GoToTab(u"Tools");
    Open(u"Boardview");
  }
};

TEST_F(BoardBrowserTest, PointingAtASlotTellsItsModuleAndEscapeLeavesFromAZoomedPageInTwoSteps) {
  OpenBoardview();
  EXPECT_FALSE(Shows(kA1Line));
  machine_.MoveMouse(kSlotA1.x, kSlotA1.y);
  EXPECT_TRUE(Shows(kA1Line));
  EXPECT_TRUE(Shows(u"DIMM_A1 Samsung"));

  machine_.Click(kRearPanel.x, kRearPanel.y);
  EXPECT_FALSE(Shows(kA1Line));
  machine_.Press(keys::kEscape);
  machine_.MoveMouse(kSlotA1.x, kSlotA1.y);
  EXPECT_TRUE(Shows(kA1Line));
  machine_.Press(keys::kEscape);
  EXPECT_FALSE(Shows(kA1Line));
  EXPECT_EQ(PageTitle(), u"Tools");
}

TEST_F(BoardBrowserTest, TabStepsThroughThePageAndWrapsAndTheAreaIsNotItsOwnStep) {
  OpenBoardview();
  machine_.Press(keys::kTab);
  EXPECT_TRUE(Shows(u"CPU power stage"));
  machine_.Press(keys::kTab);
  EXPECT_TRUE(Shows(u"Fan header"));
  // On the rear panel's page Tab goes from its first place to its last and back to the first.
  machine_.Click(kRearPanel.x, kRearPanel.y);
  machine_.Press(keys::kTab);
  EXPECT_TRUE(Shows(u"Firmware flash button"));
  for (int step = 0; step < 19; ++step) machine_.Press(keys::kTab);
  EXPECT_TRUE(Shows(u"Firmware flash button"));
}

}  // namespace
}  // namespace parlen::test
