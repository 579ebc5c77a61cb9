/*
 * Drives a DialogWindow on the toolkit's test screen and judges it by its rectangle, the composed
 * pixels, the screen's layers and the statuses of HandleAction. The first test spans one dialog's
 * life and compares the screen before and after it. The second follows the close button, which
 * reacts to Enter only once the pointer is on it.
 */
#include "ui/dialogs/dialog_window.h"

#include "graphics/blend.h"
#include "tests/support/screen_text.h"
#include "tests/ui/toolkit_test.h"
#include "ui/decorations.h"

namespace parlen {
namespace {

using DialogWindowTest = ToolkitTest;

TEST_F(DialogWindowTest, StaysInItsRectangleAndPutsTheScreenBack) {
  const auto before = Pixels();
  const size_t layers = Screen().layers.size();
  {
    // The inner scope ends the dialog's life before the last three checks, which need its
    // destructor to have run.
    DialogWindow dialog;
    EXPECT_EQ(PopupNestingCount(), 1);
    dialog.SetPosition({300, 300});
    dialog.SetDimensions({10, 10});
    EXPECT_EQ(dialog.rect(), (Rect{0, 50, 1024, 680}));
    dialog.SetTitle(u"Fan");
    ASSERT_EQ(DrawAndCompose(dialog), EFI_SUCCESS);
    // Counted after the first draw, so that the second must reuse what is there and not add a
    // layer.
    const size_t drawn = Screen().layers.size();
    EXPECT_EQ(DrawAndCompose(dialog), EFI_SUCCESS);
    EXPECT_EQ(Screen().layers.size(), drawn);
    EXPECT_TRUE(test::Shows(rig.display(), u"Fan"));

    // The gold line of the edge bands, drawn at full strength, and the body between them.
    for (const int y : {50 + 2, 50 + 677}) EXPECT_EQ(Pixel({500, y}) & 0xFFFFFF, 0xD3B801u) << y;
    EXPECT_EQ(Pixel({100, 50 + 300}) & 0xFFFFFF, 0xF7BD00u);
    EXPECT_NE(Pixel({1000, 50 + 300}) & 0xFFFFFF, 0xF7BD00u);  // Along the gradient.
    rig.Screenshot("dialog_window");

    dialog.SetTitle(u"Fan curves of the processor");
    DrawAndCompose(dialog);
    EXPECT_TRUE(test::Shows(rig.display(), u"Fan curves of the processor"));
  }
  EXPECT_TRUE(Pixels() == before);
  EXPECT_EQ(Screen().layers.size(), layers);
  EXPECT_EQ(PopupNestingCount(), 0);
}

TEST_F(DialogWindowTest, TheCloseButtonEndsTheLoop) {
  DialogWindow dialog;
  ActionRecord early = KeyAction(keys::kEnter);
  EXPECT_EQ(dialog.HandleAction(early), EFI_UNSUPPORTED);  // Nothing to press before a Draw.
  DrawAndCompose(dialog);
  const Point close{1001 + 10, 50 + 4 + 12};
  ActionRecord key = KeyAction(keys::kEnter);
  EXPECT_EQ(dialog.HandleAction(key), EFI_UNSUPPORTED);
  ActionRecord hover = PointerAction(close);
  EXPECT_EQ(dialog.HandleAction(hover), EFI_SUCCESS);
  ActionRecord enter = KeyAction(keys::kEnter);
  EXPECT_EQ(dialog.HandleAction(enter), EFI_ABORTED);
  ActionRecord click = PointerAction(close, PointerEvent::kLeftClick);
  EXPECT_EQ(dialog.HandleAction(click), EFI_ABORTED);

  // With kTitle as the only flag the button no longer answers, though nothing was drawn in
  // between: the click that gave EFI_ABORTED now gives EFI_UNSUPPORTED.
  dialog.SetFlags(dialog_flags::kTitle);
  EXPECT_EQ(dialog.HandleAction(click), EFI_UNSUPPORTED);
}

}  // namespace
}  // namespace parlen
