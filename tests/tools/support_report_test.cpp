// The support request's report of the setup options, over the board's own pages.
#include "tests/support/boot_variables.h"
#include "tests/support/setup_machine.h"
#include "tools/support/setup_report.h"

namespace parlen::test {
namespace {

class SupportReportTest : public SetupMachine {
 protected:
  void AddOption(std::u16string_view variable, std::u16string_view name) {
    machine_.variables().Set(variable, EFI_GLOBAL_VARIABLE, LoadOption(name, disk_.PathOf(name)));
  }
  std::u16string Report() {
    std::u16string report;
    machine_.Run([&] { report = BuildSetupItemReport(); });
    return report;
  }

  host::Disk& disk_ = machine_.AddDisk();
};

size_t CountOf(std::u16string_view text, std::u16string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != text.npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Each row of a list as the page shows it, and a question of two pages as often as the screen
// shows it: the favourites page hides one that is not pinned.
TEST_F(SupportReportTest, ReportsEachItemAsThePageShowsIt) {
  AddOption(u"Boot0011", u"Alder");
  AddOption(u"Boot0013", u"Cedar");
  SetNumbers(machine_.variables(), u"BootOrder", {0x11, 0x13});
  AddOption(u"Driver0001", u"Oak");
  AddOption(u"Driver0002", u"Elm");
  SetNumbers(machine_.variables(), u"DriverOrder", {1, 2});
  EnterSetup();
  std::u16string report = Report();
  EXPECT_EQ(report.find(u"%d"), report.npos) << testing::PrintToString(report);
  for (const std::u16string_view row :
       {u"\nBoot Option 1 >>> [Alder]\n", u"\nBoot Option 2 >>> [Cedar]\n",
        u"\nDriver Option 1 >>> [Oak]\n", u"Driver Option 2 >>> [Elm]\n"}) {
    EXPECT_EQ(CountOf(report, row), 1u) << testing::PrintToString(row);
  }
  EXPECT_EQ(CountOf(report, u"Boot Option "), 2u);
  GoToTab(u"Boot");
  EXPECT_TRUE(Shows(u"Boot Option 2"));
  EXPECT_TRUE(Shows(u"Driver Option 2"));
  EXPECT_FALSE(Shows(u"Boot Option 3"));

  EXPECT_EQ(CountOf(report, u"First Page >>> ["), 1u);
  GoToTab(u"Main");
  GoToItem(u"First Page");
  machine_.Press(keys::F(5));
  report = Report();
  EXPECT_EQ(CountOf(report, u"\nFirst Page >>> [Main]\n"), 2u) << testing::PrintToString(report);
  EXPECT_EQ(CountOf(report, u"Double-Click Speed >>> ["), 1u);
}

}  // namespace
}  // namespace parlen::test
