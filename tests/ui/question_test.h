// The fixture for rows that stand for a question: the running UI, the form engine and one driver.
#pragma once

#include "browser/question_access.h"
#include "browser/setup_data.h"
#include "browser/setup_session.h"
#include "browser/setup_tables.h"
#include "platform/text.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_form_driver.h"
#include "tests/support/test_form_set.h"
#include "tests/ui/toolkit_test.h"
#include "ui/controls/control_base.h"
#include "ui/decorations.h"

namespace parlen {

namespace ifr = virtual_board::ifr;

// A row is tested here without a page around it: Open makes it, Press hands it keys directly, and
// Shows draws it.
class QuestionTest : public ToolkitTest {
 protected:
  static constexpr EFI_GUID kGuid = Guid("6A1D03C7-52B9-4E8F-9C41-7D20B5E3A916");
  static constexpr ifr::Store kStore{.id = 100, .guid = kGuid, .name = "Store", .size = 1024};

  explicit QuestionTest(const host::CoreOptions& options = {}) : ToolkitTest(options) {
    EXPECT_EQ(LoadSetupData(rig.image_handle()), EFI_SUCCESS);
    driver.storage.resize(kStore.size);
  }

  // The question has id 1 and starts at byte 0 of the store, so FindQuestion(page, 1) finds it and
  // driver.storage[0] is its first byte.
  ifr::Question Ask(size_t width = 1, uint8_t flags = 0, std::u16string_view prompt = u"Prompt") {
    return {1, text(prompt), 0, kStore.At(0, width), flags};
  }

  // Publishes a form of these items, and makes `row` of its first one.
  template <typename Control>
  void Open(const ifr::Ifr& items, const ifr::Ifr& more = {}) {
    // The order matters: the old row goes before the setup data it was initialized from, and that
    // data before the strings. On the first call nothing has been published, so there is nothing
    // to tear down.
    row.reset();
    if (text.handle()) {
      TeardownSetupData();
      text.Remove();
    }
    text.Publish(ifr::FormSet(kGuid, 1, 0, {ifr::VarStore(kStore), more, ifr::Form(1, 1, items)}),
                 driver.handle());
    ASSERT_EQ(InitSetupData(), EFI_SUCCESS);
    page = FindPageByFormSet(kGuid, 1).value();
    row = MakeOwned<Control>();
    // The row is always made of control 0, so the item under test must come first in the form.
    ASSERT_EQ(row->Initialize(*GetPageControl(page, 0)), EFI_SUCCESS);
    row->SetRect({24, 200, 642, Screen().line_height()});
    row->SetFocus(true);
  }

  // Whether the row consumed the last one.
  bool Press(const std::vector<host::Key>& keys) {
    // No keys at all count as not consumed.
    bool consumed = false;
    for (const host::Key key : keys) consumed = Offer(*row, KeyAction(key));
    return consumed;
  }
  bool Type(std::u16string_view keys) { return Press({keys.begin(), keys.end()}); }

  bool Shows(std::u16string_view wanted) {
    // Drawn afresh so that text left by an earlier call does not count. With a popup open the
    // background stays as it is.
    if (!row->popup_open()) DrawMainFrameBackground();
    DrawAndCompose(*row);
    return test::Shows(rig.display(), wanted);
  }
  Bytes Value() { return GetQuestionValue(row->info()); }
  std::u16string TextValue() { return TextFromBytes(Value()); }

  TestFormDriver driver{kGuid};
  TestFormSet text;
  uint16_t page = 0;
  Owned<ControlBase> row;
};

}  // namespace parlen
