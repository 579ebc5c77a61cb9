/*
 * Runs boot flow tables with a message row against a simulated screen, keyboard and clock. The
 * fixture stores a flow value, ProcessBootFlow finds the row for it and shows the text, and the
 * tests then move the clock or enter setup to see when the message goes. The graphical UI must
 * have stopped once it is gone.
 */
#include "post/boot_flow_table.h"

#include <gtest/gtest.h>

#include "boot/flow_state.h"
#include "graphics/console/text_screen.h"
#include "host/text_screen.h"
#include "platform/hii_strings.h"
#include "post/hot_key_poll.h"
#include "resources/string_ids.h"
#include "tests/support/screen_text.h"
#include "tests/support/ui_rig.h"
#include "uefi/services.h"
#include "ui/graphical_ui.h"

namespace parlen {
namespace {

using namespace std::chrono_literals;
namespace keys = host::keys;

// No row of this build has a message, so each test brings a table of its own.
class FlowMessageTest : public testing::Test {
 protected:
  static constexpr BootFlow kFlow = static_cast<BootFlow>(0x2A);

  // The rig is a member and so already up when this body runs, which the write of the variable
  // relies on.
  FlowMessageTest() { WriteBootFlowVariable(kFlow); }

  bool MessageShows() { return test::Shows(rig.display(), text); }

  UiRig rig;
  // Declared after the rig, because members are built in order and the string is looked up with
  // the rig in place.
  const std::u16string text = GetOwnString(strings::kNoOptionToBoot);
};

TEST_F(FlowMessageTest, ShowsOverTheClearedTextScreenUntilItsSecondsArePast) {
  // Starts from another text size with text on it, so that the checks below can tell that the
  // message reset the size and cleared the screen.
  SetTextScreenSize(kFullTextSize);
  SystemTable().ConOut->OutputString(SystemTable().ConOut, u"Memory test");
  const BootFlowRow table[] = {
      {.flow = kFlow, .message = strings::kNoOptionToBoot, .message_seconds = 3}};
  EXPECT_EQ(ProcessBootFlow(table), FlowVerdict::kGoOn);
  rig.Screenshot("flow_message");
  EXPECT_TRUE(MessageShows());
  EXPECT_EQ(rig.text_screen().Line(0), u"");
  EXPECT_EQ(TextScreenSize(), (TextSize{rig.text_screen().columns(), rig.text_screen().rows()}));

  // The POST's own keys still count while it shows.
  rig.keyboard().Press(keys::kDelete);
  PollPostHotKeys();
  EXPECT_TRUE(Flow().enter_setup_requested);

  // The two steps end at 2.9 and 3.1 seconds, on either side of the row's three.
  rig.events().Advance(2900ms);
  EXPECT_TRUE(MessageShows());
  rig.events().Advance(200ms);
  EXPECT_FALSE(MessageShows());
  EXPECT_FALSE(IsGraphicalUiRunning());
}

TEST_F(FlowMessageTest, WithoutSecondsItStaysUntilTheNextScreen) {
  // The seconds are left out and therefore zero, which means no time limit rather than no message.
  const BootFlowRow table[] = {{.flow = kFlow, .message = strings::kNoOptionToBoot}};
  ProcessBootFlow(table);
  rig.events().Advance(60s);
  EXPECT_TRUE(MessageShows());
  NotifySetupEntry();
  EXPECT_FALSE(MessageShows());
  EXPECT_FALSE(IsGraphicalUiRunning());

  // Another flow value has no message.
  WriteBootFlowVariable(BootFlow::kNormal);
  ProcessBootFlow(table);
  EXPECT_FALSE(IsGraphicalUiRunning());
}

}  // namespace
}  // namespace parlen
