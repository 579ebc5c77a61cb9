// The Boot tab's settings, followed from setup to the boot that they bring about.
#include "tests/support/setup_machine.h"

namespace parlen::test {
namespace {

using namespace std::chrono_literals;

class BootSetupTest : public SetupMachine {
 protected:
  bool WaitForReport(std::u16string_view text) {
    return machine_.RunUntil(
        [&] { return machine_.text_screen().transcript().find(text) != text.npos; }, 10s);
  }
};

TEST_F(BootSetupTest, LegacyDevicesAreSwitchedOnReorderedAndBooted) {
  for (uint8_t port = 0; port < 3; ++port) machine_.AddDisk(host::DiskKind::kSata, port);
  EnterSetup();
  GoToTab(u"Boot");
  Choose(u"Legacy Boot", u"Enabled");
  SaveAndReset();

  EnterSetup();
  GoToTab(u"Boot");
  Open(u"Hard Drive BBS Priorities");
  Choose(u"Device 1", u"AHCI P2: Disk");
  SaveAndReset();

  machine_.PowerOn();
  ASSERT_TRUE(WaitForReport(u"priority 0000: P2:"));
  EXPECT_TRUE(WaitForReport(u"priority 0002: P0:"));

  machine_.PowerOn();
  machine_.Press(keys::F(11));
  ASSERT_TRUE(WaitForText(machine_, u"Boot Default"));
  ASSERT_TRUE(ClickText(machine_, u"AHCI P0: Disk"));
  ASSERT_TRUE(WaitForReport(u"priority 0000: P0:"));
  EXPECT_TRUE(WaitForReport(u"priority 0001: P2:"));
}

}  // namespace
}  // namespace parlen::test
