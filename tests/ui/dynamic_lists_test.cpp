// The rows that the board's lists become, on its own forms and without a screen.
#include "ui/dynamic_lists.h"

#include <gtest/gtest.h>

#include "browser/question.h"
#include "browser/setup_session.h"
#include "browser/setup_tables.h"
#include "host/machine.h"
#include "platform/hii_strings.h"
#include "resources/setup_layout.h"
#include "tests/support/boot_variables.h"

namespace parlen::test {
namespace {

// Only the first %d of a row's prompt becomes the row's number, counted from 1. The lone percent
// sign, %s and the second %d must come through as they are, which passing the prompt to a general
// formatter would not do.
TEST(DynamicListsTest, AnOrderRowTakesItsNumberAndKeepsTheRestOfItsPrompt) {
  host::Machine machine;
  host::Disk& disk = machine.AddDisk();
  for (const uint16_t number : {1, 2}) {
    const std::u16string file = number == 1 ? u"\\A" : u"\\B";
    disk.AddProgram(file, [](EFI_HANDLE) { return EFI_SUCCESS; });
    SetBootOption(machine.variables(), number, LoadOption(file, disk.PathOf(file)));
  }
  machine.PowerOn();
  std::vector<std::u16string> prompts;
  machine.Run([&] {
    ASSERT_EQ(InitSetupData(), EFI_SUCCESS);
    const uint16_t page =
        FindPageByFormSet(setup_layout::kFormSetGuid, setup_layout::kBootForm).value();
    for (const ControlInfo& control : GetPageRecord(page)->controls) {
      if (control.variable != variable_index::kBootOrder) continue;
      // The prompt is replaced before ExpandDynamicPage runs, because the rows take their text
      // from it.
      SetStringAllLanguages(control.handle, control.prompt, u"100% of %s, %d of %d");
    }
    for (const ControlInfo& row : ExpandDynamicPage(page)) {
      if (row.variable == variable_index::kBootOrder) {
        prompts.push_back(GetHiiString(row.handle, row.prompt));
      }
    }
  });
  // Stops the test before the indexing below if rows are missing; more than two are allowed.
  ASSERT_GE(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], u"100% of %s, 1 of %d");
  EXPECT_EQ(prompts[1], u"100% of %s, 2 of %d");
}

}  // namespace
}  // namespace parlen::test
