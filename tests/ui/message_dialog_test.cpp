#include "ui/dialogs/message_dialog.h"

#include "tests/support/screen_text.h"
#include "tests/ui/toolkit_test.h"
#include "ui/decorations.h"
#include "ui/dialogs/dialog_window.h"

namespace parlen {
namespace {

using MessageDialogTest = ToolkitTest;

std::u16string Lines(int count) {
  std::u16string text;
  for (int i = 0; i < count; ++i) text += Numbered(u"Line ", i) + u"\r\n";
  return text;
}

TEST_F(MessageDialogTest, KeysChooseTheResultAndTheScreenComesBack) {
  using enum DialogButtonSet;
  const struct {
    uint32_t buttons;
    std::vector<host::Key> keys;
    uint16_t result;
  } cases[] = {
      {3, {keys::kEnter}, 0},
      {3, {keys::kLeft, keys::kEnter}, 1},
      {3, {keys::kLeft, keys::kTab, keys::kEnter}, 0},
      {2, {keys::kTab, keys::kEnter}, 1},
      {4, {keys::kLeft, keys::kRight, keys::kEnter}, 0},
      {4, {keys::kLeft, keys::kEscape}, 0},
      {0x13, {keys::kLeft, keys::kEnter}, 1},
      {1, {keys::kEnter}, 1},
      {1, {keys::kRight, keys::kEnter}, 1},
      {1, {keys::kEscape}, 0},
      {0, {keys::kDown, keys::kEnter}, 0},
  };
  const auto before = Pixels();
  const size_t layers = Screen().layers.size();
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    rig.Then([&] { rig.Screenshot("message_dialog_" + std::to_string(c.buttons)); });
    rig.ThenPress(c.keys);
    const auto result = ShowMessageDialog(
        {.title = u"Flash", .message = u"Do you want to update UEFI?", .heading = u"Version 3.10"},
        c.buttons);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, c.result);
    EXPECT_TRUE(Pixels() == before);
    EXPECT_EQ(Screen().layers.size(), layers);
    EXPECT_EQ(PopupNestingCount(), 0);
  }
}

TEST_F(MessageDialogTest, AnswersBeforeItsFirstDrawAndShowsItsTexts) {
  MessageDialog early({.message = u"Early"}, 2);
  ActionRecord enter = KeyAction(keys::kEnter);
  EXPECT_EQ(Dispatch(early, enter), EFI_ABORTED);
  EXPECT_TRUE(early.done());
  EXPECT_EQ(early.result(), 0);

  MessageDialog dialog({.title = u"Update", .message = u"BIOS 3.10", .heading = u"New firmware"},
                       4);
  ASSERT_EQ(DrawAndCompose(dialog), EFI_SUCCESS);
  for (const char16_t* text :
       {u"Update", u"BIOS 3.10", u"New firmware", u"Update Item(s) :", u"Cancel"}) {
    EXPECT_TRUE(test::Shows(rig.display(), text)) << testing::PrintToString(std::u16string(text));
  }
}

TEST_F(MessageDialogTest, ALongMessageScrollsWithinItsLines) {
  const auto open = [](int lines) {
    auto dialog = std::make_unique<MessageDialog>(MessageDialogText{.message = Lines(lines)}, 2);
    DrawAndCompose(*dialog);
    return dialog;
  };
  const int visible = open(1)->message().rect().height / 22;
  EXPECT_FALSE(open(visible)->message().scroll_bar_shown());
  auto dialog = open(visible + 1);
  EXPECT_TRUE(dialog->message().scroll_bar_shown());
  rig.Screenshot("message_dialog_scrolls");

  dialog = open(40);
  ActionRecord key = KeyAction(keys::kUp);
  EXPECT_TRUE(Offer(*dialog, key));
  EXPECT_EQ(dialog->message().first_visible_line(), 0);
  for (int i = 0; i < 100; ++i) Offer(*dialog, KeyAction(keys::kDown)), DrawAndCompose(*dialog);
  EXPECT_EQ(dialog->message().first_visible_line(), 40 - visible);
  EXPECT_TRUE(test::Shows(rig.display(), u"Line 39"));
  EXPECT_FALSE(dialog->done());
}

struct DialogScreen {
  host::Resolution resolution;
  int button_step;  // From the first button's left edge to the second's.
};

class MessageDialogLayoutTest : public ToolkitTest,
                                public testing::WithParamInterface<DialogScreen> {
 protected:
  MessageDialogLayoutTest() : ToolkitTest({.modes = {GetParam().resolution}}) {}

  static int Inset() { return IsLargeCanvas(Screen().canvas) ? 20 : 10; }
  // The top left corner of the body picture.
  static Point BodyOf(Rect dialog) {
    const LayoutMetrics& layout = Layout();
    return {dialog.x + Inset() + layout.popup_panel_left,
            dialog.y + Inset() + layout.popup_title_bar_height + layout.popup_panel_top};
  }
};

// A pair of buttons stands centred below the body, and the heading's two rules across it; a single
// button stands in the middle.
TEST_P(MessageDialogLayoutTest, ButtonsAndRulesStandInPlace) {
  const std::string name = "message_dialog_" + std::to_string(GetParam().resolution.width);
  const auto centre = [&](std::u16string_view label) {
    const std::vector<Rect> found = test::FindText(rig.display(), label);
    return found.empty() ? -1 : found.back().x + found.back().width / 2;
  };
  {
    MessageDialog dialog({.title = u"Update", .message = Lines(20), .heading = u"BIOS 3.10"}, 3);
    ASSERT_EQ(DrawAndCompose(dialog), EFI_SUCCESS);
    rig.Screenshot(name);
    const int yes = centre(u"Yes");
    const int no = centre(u"No");
    const Rect box = dialog.rect();
    EXPECT_NEAR(no - yes, GetParam().button_step, 2);
    EXPECT_NEAR((yes + no) / 2, box.x + box.width / 2, 2);

    EXPECT_EQ(rig.BoundsOf(0xB4B4B4), (Rect{box.x + Inset() + 18, BodyOf(box).y + 49, 445, 6}));
  }
  MessageDialog ok({.title = u"Update", .message = u"The update is done."}, 1);
  ASSERT_EQ(DrawAndCompose(ok), EFI_SUCCESS);
  rig.Screenshot(name + "_ok");
  EXPECT_NEAR(centre(u"Ok"), ok.rect().x + ok.rect().width / 2, 1);
}

// The bar of a long message stands 11 pixels inside the body's right edge, from the first line
// down: below a heading eight steps of 21 pixels, without one to 8 pixels above the body's bottom.
// Its arrows answer the pointer all over, also where they reach beyond the text.
TEST_P(MessageDialogLayoutTest, TheScrollBarStandsInsideTheBodyBesideTheText) {
  constexpr Size kBody{480, 300};
  for (const bool headed : {true, false}) {
    SCOPED_TRACE(headed);
    MessageDialog dialog({.message = Lines(40), .heading = headed ? u"BIOS 3.10" : u""}, 2);
    ASSERT_EQ(DrawAndCompose(dialog), EFI_SUCCESS);
    if (headed) rig.Screenshot("message_dialog_bar_" + std::to_string(Screen().canvas.width));
    const Point body = BodyOf(dialog.rect());
    const Rect bar{body.x + kBody.width - 25 - 11, body.y + (headed ? 107 : 18), 25,
                   headed ? 8 * 21 : kBody.height - 26};
    const auto click = [&](Point at) {
      Offer(dialog, PointerAction(at, PointerEvent::kLeftClick));
      return dialog.message().first_visible_line();
    };
    // Just below the bar, then on the down arrow's right end, and on the up arrow's.
    EXPECT_EQ(click({bar.x + 12, bar.bottom() + 4}), 0);
    EXPECT_EQ(click({bar.right() - 3, bar.bottom() - 5}), 1);
    EXPECT_EQ(click({bar.right() - 3, bar.y + 4}), 0);
  }
}

// The large layout's faces are wider than the small pair's step, and still stand apart.
INSTANTIATE_TEST_SUITE_P(Sizes, MessageDialogLayoutTest,
                         testing::Values(DialogScreen{{1024, 768}, 172},
                                         DialogScreen{{1920, 1080}, 180 + 86}));

}  // namespace
}  // namespace parlen
