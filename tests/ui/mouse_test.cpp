// The toolkit on a whole machine, with the board's own pointer service.
#include "host/machine.h"
#include "tests/ui/toolkit_test.h"
#include "uefi/services.h"
#include "uefi/vendor/post_services.h"
#include "ui/controls/tooltip.h"
#include "ui/modal_loop.h"

namespace parlen {
namespace {

using namespace std::chrono_literals;

TEST(MouseTest, AnotherDriverAsksAtThePostAndTheUserClicks) {
  host::Machine machine;
  machine.PowerOn();
  uint8_t choice = 9;
  machine.Run([&] {
    LocateProtocol<PostServicesProtocol>()->PostMessageBox(u"Fan", u"Go on?", 7, &choice);
  });
  // The pointer comes to rest on the first button. That alone must not answer, so choice keeps its
  // 9 until the click at the same point gives 0.
  machine.MoveMouse(432, 415);
  EXPECT_EQ(choice, 9);
  machine.Click(432, 415);
  EXPECT_EQ(choice, 0);
}

TEST(MouseTest, ARestingPointerHoldsTheTooltip) {
  host::Machine machine;
  machine.PowerOn();
  bool gone = false;
  machine.Run([&] {
    const ScopedGraphicalUi ui;
    ShowTooltip(u"Add to Favorite");
    // The loop runs until drawing the tooltip fails, which is how it ends once the tooltip's time
    // is over.
    RunModalLoop(SharedTooltip(), [] { return Failed(SharedTooltip().Draw()); });
    gone = true;
  });
  machine.RunFor(3s);
  machine.MoveMouse(900, 680);
  machine.RunFor(10s);
  EXPECT_EQ(machine.display().Pixel(720, 660), 0xFFD000u);
  // Once the pointer leaves, the time starts afresh: the tooltip is still up after 2 seconds and
  // gone after 3.
  machine.MoveMouse(100, 100);
  machine.RunFor(2s);
  EXPECT_FALSE(gone);
  machine.RunFor(1s);
  EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace parlen
