/*
 * Checks how the graphical UI starts, draws its empty page, stops and gives back what it took, and
 * how a popup changes the page behind it. The start tests build their own rig and call
 * StartGraphicalUi themselves, while the popup test uses the ToolkitTest fixture. Drawing calls
 * add layers, and ComposeScreen brings them to the display, so pixels are read after composing.
 * Input for a blocking popup is queued on the rig before the popup is run.
 */
#include "ui/graphical_ui.h"

#include "graphics/image_files.h"
#include "graphics/text/text_block.h"
#include "resources/file_guids.h"
#include "tests/ui/toolkit_test.h"
#include "ui/decorations.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/post_boxes.h"
#include "ui/dialogs/selection_popup.h"
#include "ui/simple_layers.h"

namespace parlen {
namespace {

using GraphicalUiTest = ToolkitTest;

void DrawEmptyPage() {
  DrawMainFrameBackground();
  DrawHelpFrameBackground();
}

TEST(GraphicalUiStartTest, ALargerScreenShowsTheLayoutInItsMiddle) {
  UiRig rig({.modes = {{1280, 800}}});
  ASSERT_EQ(StartGraphicalUi(), EFI_SUCCESS);
  const Image picture = LoadImageFromFv(Layout().background_image);
  ASSERT_EQ(picture.size(), (Size{1024, 768}));
  // The 1024 by 768 layout is centred on 1280 by 800: (1280 - 1024) / 2 = 128 and (800 - 768) / 2
  // = 16.
  constexpr Point kCorner{128, 16};
  for (const Point at : {Point{0, 0}, {500, 90}, {1023, 400}, {1023, 767}}) {
    EXPECT_EQ(rig.display().Pixel(kCorner.x + at.x, kCorner.y + at.y),
              *picture.surface().Find(at) & kColorMask);
  }
  // These are the screen's corners and the pixels that touch the layout: columns 127 and 1152 (128
  // + 1024), rows 15 and 784 (16 + 768).
  for (const Point at : {Point{0, 0}, {127, 400}, {1152, 90}, {1279, 799}, {600, 15}, {600, 784}}) {
    EXPECT_EQ(rig.display().Pixel(at.x, at.y), kBlack & kColorMask);
  }
  DrawEmptyPage();
  ComposeScreen();
  rig.Screenshot("page_1280");

  const auto page = rig.display().Pixels();
  // Clearing the display behind the UI's back shows that new background layers repaint the whole
  // screen, borders included.
  rig.display().Clear(kBlack);
  CreateBackgroundLayers();
  DrawEmptyPage();
  ComposeScreen();
  EXPECT_TRUE(rig.display().Pixels() == page);
}

TEST(GraphicalUiStartTest, StoppingGivesEverythingBack) {
  UiRig rig;
  StopGraphicalUi();
  std::optional<size_t> blocks;
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(StartGraphicalUi(), EFI_SUCCESS);
    EXPECT_EQ(CurrentFocusArea(), FocusArea::kPage);
    // Leaves the focus off the page, so the next run's check proves that starting resets it.
    SetFocusArea(FocusArea::kHelp);
    DrawEmptyPage();
    {
      // A scope opened while the UI already runs must not stop it on leaving.
      const ScopedGraphicalUi visitor;
    }
    EXPECT_TRUE(IsGraphicalUiRunning());
    StopGraphicalUi();
    EXPECT_FALSE(Screen().live());
    // In the first run blocks is empty and the count is compared with itself. Later runs must
    // match the run before, so a block leaked by each start would show up.
    EXPECT_EQ(rig.pool().block_count(), blocks.value_or(rig.pool().block_count()));
    blocks = rig.pool().block_count();
  }
}

TEST(GraphicalUiStartTest, WorksWithoutAnyPicture) {
  host::CoreOptions options;
  // Every file except the setup driver and the font package is reported missing.
  for (const auto& file : host::Volume::Built().files()) {
    if (file.name != files::kSetupDriver && file.name != files::kFontPackage) {
      options.missing_files.push_back(file.name);
    }
  }
  UiRig rig(options);
  ASSERT_EQ(StartGraphicalUi(), EFI_SUCCESS);
  DrawEmptyPage();
  AddRowIconLayer({8, 200}, 28);
  ComposeScreen();
  FakeUiHost host;
  host.on_capture = [] { ShowTextMessageBox(u"No pictures", u"Go on?", 3, nullptr); };
  std::vector<ListItem> items;
  for (int i = 0; i < 20; ++i) items.push_back({Numbered(u"Disk ", i), static_cast<size_t>(i)});
  // Down selects item 1 and F12 opens the capture message over the list. The first Enter then
  // closes that message and the second chooses the item, hence the result 1.
  rig.ThenPress({keys::kDown, keys::F(12)});
  rig.Then([&] { rig.Screenshot("no_pictures"); });
  rig.ThenPress({keys::kEnter, keys::kEnter});
  EXPECT_EQ(*RunSelectionPopup(u"Disks", items), 1u);
}

TEST_F(GraphicalUiTest, APopupBlursAllButTheHelpText) {
  constexpr Color kPageText = 0x00FF00;
  constexpr Color kHelpText = 0xFF00FF;
  FakeUiHost host;
  host.on_help = [] {
    AddTextLayer({710, 260, 200, 22}, u"Help", {.font = Screen().font, .color = kHelpText});
  };
  DrawEmptyPage();
  AddLineLayer({30, 180}, {20, 160}, kPageText);
  host.on_help();
  ComposeScreen();
  // The line's ends are both drawn: x 20 to 30 gives a width of 11, y 160 to 180 a height of 21.
  ASSERT_EQ(rig.BoundsOf(kPageText), (Rect{20, 160, 11, 21}));
  const Rect help = rig.BoundsOf(kHelpText);
  ASSERT_FALSE(help.empty());
  const auto page = Pixels();

  MessageBox box(u"Title", u"Text", MessageBoxType::kOk);
  // The second opening shows that a closed box can be drawn again with the same effect.
  for (int opening = 0; opening < 2; ++opening) {
    DrawAndCompose(box);
    EXPECT_TRUE(rig.BoundsOf(kPageText).empty());
    EXPECT_EQ(rig.BoundsOf(kHelpText), help);
    box.Close();
    EXPECT_TRUE(Pixels() == page);
  }

  // Drawing the frame backgrounds again drops the line and the help text that were added on top of
  // them.
  DrawEmptyPage();
  ComposeScreen();
  EXPECT_TRUE(rig.BoundsOf(kPageText).empty());
  EXPECT_TRUE(rig.BoundsOf(kHelpText).empty());
}

}  // namespace
}  // namespace parlen
