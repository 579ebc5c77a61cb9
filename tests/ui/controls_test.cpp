#include <algorithm>

#include "browser/browser_view.h"
#include "browser/question.h"
#include "graphics/image_files.h"
#include "platform/hii_strings.h"
#include "resources/file_guids.h"
#include "tests/ui/toolkit_test.h"
#include "ui/controls/memo_control.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/tooltip.h"
#include "ui/decorations.h"

namespace parlen {
namespace {

using ControlsTest = ToolkitTest;

constexpr Rect kButtonRect{100, 200, 90, 30};
constexpr Point kInside{189, 229};
constexpr Point kOutside{190, 229};

TEST_F(ControlsTest, ConditionsAreEvaluatedOnceADrawAndAlwaysOtherwise) {
  struct CountingView : BrowserView {
    ControlState FilterControlState(ControlState, const ControlInfo&) override {
      ++evaluations;
      return state;
    }
    ControlState state = ControlState::kGrayed;
    int evaluations = 0;
  } view;
  struct Row : ControlBase {
    EFI_STATUS SetFocus(bool focus) override { return SetFocusWhenShown(focus); }
  } row;
  InstallBrowserView(&view);
  row.Initialize(MakeControl(ControlKind::kSubtitle, OwnPackage(), MakeSubtitleOpcode(1)));
  for (int draw = 1; draw <= 2; ++draw) {
    const DrawPass pass;
    EXPECT_EQ(row.Condition(), ControlState::kGrayed);
    EXPECT_EQ(row.SetFocus(true), EFI_UNSUPPORTED);
    EXPECT_EQ(view.evaluations, draw);
  }
  view.state = ControlState::kShown;
  EXPECT_EQ(row.SetFocus(true), EFI_SUCCESS);
  InstallBrowserView(nullptr);
}

TEST_F(ControlsTest, WhatPressesAButton) {
  enum class Start { kPlain, kFocused, kHovered, kDisabled };
  const struct {
    Start start;
    ActionRecord action;
    bool consumed;
    bool pressed;
  } cases[] = {
      {Start::kPlain, KeyAction(keys::kEnter), false, false},
      {Start::kFocused, KeyAction(keys::kEnter), true, true},
      {Start::kHovered, KeyAction(keys::kEnter), true, true},
      {Start::kFocused, KeyAction(u' '), false, false},
      {Start::kFocused, TickAction(), false, false},
      {Start::kPlain, PointerAction(kInside), true, false},
      {Start::kHovered, PointerAction(kInside), false, false},
      {Start::kHovered, PointerAction(kOutside), true, false},
      {Start::kPlain, PointerAction(kInside, PointerEvent::kLeftClick), true, true},
      {Start::kPlain, PointerAction(kInside, PointerEvent::kLeftRepeat), true, true},
      {Start::kPlain, PointerAction(kInside, PointerEvent::kRightClick), false, false},
      {Start::kPlain, PointerAction(kOutside, PointerEvent::kLeftClick), false, false},
      {Start::kDisabled, KeyAction(keys::kEnter), false, false},
      {Start::kDisabled, PointerAction(kInside, PointerEvent::kLeftClick), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    bool pressed = false;
    Button button;
    button.SetRect(kButtonRect);
    button.SetCallback([&](ActionRecord&) { pressed = true; });
    button.SetFocus(c.start == Start::kFocused || c.start == Start::kDisabled);
    button.SetHighlighted(c.start == Start::kHovered);
    button.SetDisabled(c.start == Start::kDisabled);
    EXPECT_EQ(Offer(button, c.action), c.consumed);
    EXPECT_EQ(pressed, c.pressed);
  }
}

TEST_F(ControlsTest, AButtonShowsItsStateAndClipsItsLabel) {
  Button button;
  button.SetRect(kButtonRect);
  const Point first_fill_row = kButtonRect.origin() + Point{45, 2};
  DrawAndCompose(button);
  EXPECT_EQ(Pixel(first_fill_row), 0x4B4C02u + 0x040404);
  button.SetFocus(true);
  DrawAndCompose(button);
  EXPECT_EQ(Pixel(first_fill_row), 0x787A03u);

  button.SetText(u"\x1b[1;31;40m" + std::u16string(300, u'W') + u"\x1b[1;32;40mgreen");
  DrawAndCompose(button);
  const Rect red = rig.BoundsOf(0xFF1010);
  EXPECT_GT(red.width, 70);
  EXPECT_EQ(red.Intersect(kButtonRect), red);
  EXPECT_TRUE(rig.BoundsOf(0x10FF10).empty());

  // Setting what is set already must not cost a new picture.
  button.SetText(u"Ok");
  DrawAndCompose(button);
  const size_t allocations = rig.pool().fallible_allocations();
  button.SetText(u"Ok");
  button.SetPalette({});
  button.Draw();
  EXPECT_EQ(rig.pool().fallible_allocations(), allocations);
}

// "Apply" reaches below the baseline and "Ok" does not; side by side, their letters must still
// start on the same row.
TEST_F(ControlsTest, LabelsSideBySideShareABaseline) {
  Button button;
  button.SetRect(kButtonRect);
  DrawAndCompose(button);
  const std::vector<uint32_t> blank = Pixels();
  const auto first_inked_row = [&](std::u16string_view text) {
    button.SetText(std::u16string(text));
    DrawAndCompose(button);
    const std::vector<uint32_t> drawn = Pixels();
    const auto inked = std::ranges::mismatch(blank, drawn).in1 - blank.begin();
    return static_cast<int>(inked / rig.display().resolution().width);
  };
  const int top = first_inked_row(u"Ok");
  EXPECT_GT(top, kButtonRect.y);
  EXPECT_EQ(first_inked_row(u"Apply"), top);
  EXPECT_EQ(first_inked_row(u"Cancel"), top);
}

TEST_F(ControlsTest, TheStyleWordPlacesAButtonsPicture) {
  using namespace button_style;
  const std::pair<uint32_t, Rect> cases[] = {
      {kPictureLeft, {106, 210, 10, 10}},    {kPictureRight, {174, 210, 10, 10}},
      {kPictureAbove, {140, 216, 10, 10}},   {kPictureBelow, {140, 212, 10, 10}},
      {kPictureCentred, {140, 210, 10, 10}}, {0, {}},
  };
  Button button;
  button.SetRect(kButtonRect);
  button.SetPicture(*Image::Allocate({10, 10}, 0xFF0000));
  for (const auto& [style, place] : cases) {
    button.SetBoxStyles({.normal = style | box_style::kSolid});
    DrawAndCompose(button);
    EXPECT_EQ(rig.BoundsOf(0xFF0000), place) << style;
  }
}

TEST_F(ControlsTest, AFaceThatIsMissingOrOfAnotherSizeBecomesTheBox) {
  Button button;
  button.SetFaces({files::kDialogButtonSmall, files::kDialogButtonHotLarge}, {10, 10});
  ASSERT_EQ(button.rect().size(), (Size{90, 36}));
  DrawAndCompose(button);
  EXPECT_EQ(Pixel({45, 18}),
            *CachedImage(files::kDialogButtonSmall).surface().Find({45, 18}) & kColorMask);
  button.SetHighlighted(true);
  DrawAndCompose(button);
  EXPECT_EQ(Pixel({45, 2}), 0x787A03u);

  button.SetFaces({EFI_GUID{}, files::kDialogButtonSmall}, {40, 20});
  EXPECT_EQ(button.rect().size(), (Size{40, 20}));
}

TEST(ScrollModelTest, TheThumbStaysOnTheTrack) {
  const struct {
    int first, last, total, top, length;
  } cases[] = {
      {10, 19, 100, 20, 20},
      {90, 100, 100, 178, 22},  // An exclusive end, as the lists and frames give it.
      {0, 0, 0, 0, 200},
      {1'999'999'990, 1'999'999'999, 2'000'000'000, 192, 8},
  };
  for (const auto& c : cases) {
    ScrollModel model;
    model.SetTrackLength(200);
    model.SetView(c.first, c.last, c.total);
    EXPECT_EQ(std::pair(model.thumb_top(), model.thumb_length()), std::pair(c.top, c.length));
  }
}

TEST_F(ControlsTest, WhatAScrollBarReports) {
  using Report = std::pair<ScrollCode, int>;
  std::vector<Report> reports;
  ScrollBar bar([&](const ScrollNotification& n) { reports.emplace_back(n.code, n.value); });
  const int arrow = CachedImage(files::kScrollDown).height();
  bar.SetRect({0, 100 - arrow, 25, 200 + 2 * arrow});  // The track is rows 100 to 299,
  bar.SetView(10, 19, 100);                            // and the thumb 120 to 139.
  for (const int y : {95, 305, 110, 130, 250}) {
    Offer(bar, PointerAction({12, y}, PointerEvent::kLeftClick));
  }
  for (const int y : {125, 125, 175, 700, 150, 0}) {
    Offer(bar, PointerAction({y == 125 ? 12 : 500, y}, PointerEvent::kLeftDrag));
  }
  EXPECT_TRUE(bar.dragging());
  EXPECT_FALSE(Offer(bar, PointerAction({500, 0}, PointerEvent::kLeftRelease)));
  EXPECT_FALSE(Offer(bar, PointerAction({12, 250}, PointerEvent::kLeftDrag)));
  const std::vector<Report> expected = {
      {ScrollCode::kUpArrow, 0},      {ScrollCode::kDownArrow, 0},
      {ScrollCode::kThumbTop, 10},    {ScrollCode::kThumbBottom, 150},
      {ScrollCode::kThumbBottom, 90}, {ScrollCode::kThumbAtEnd, 198},
      {ScrollCode::kThumbTop, 45},    {ScrollCode::kThumbTop, 0}};
  EXPECT_EQ(reports, expected);
}

TEST_F(ControlsTest, ProgressBarPixels) {
  ProgressBar bar;
  bar.SetRect({0, 0, 200, 20});
  bar.SetValue(100, 37);
  EXPECT_EQ(DrawAndCompose(bar), EFI_SUCCESS);
  EXPECT_EQ(Pixel({73, 0}), 0x927E37u);
  EXPECT_EQ(Pixel({74, 0}), 0x343434u);
  EXPECT_EQ(Pixel({0, 19}), 0xA0977Au);

  bar.SetValue(100, 50);
  bar.SetValue(100, 37);
  EXPECT_EQ(DrawAndCompose(bar), EFI_ABORTED);
  bar.SetValue(10, 20);
  DrawAndCompose(bar);
  EXPECT_EQ(Pixel({199, 0}), 0x927E37u);
  bar.SetValue(0, 5);
  DrawAndCompose(bar);
  EXPECT_EQ(Pixel({0, 0}), 0x343434u);
}

TEST_F(ControlsTest, TheTooltipWaitsFadesAndGoes) {
  Tooltip& tooltip = SharedTooltip();
  EXPECT_EQ(tooltip.Draw(), EFI_UNSUPPORTED);
  ShowTooltip(u"Add to Favorite");
  DrawAndCompose(tooltip);
  EXPECT_EQ(rig.BoundsOf(0xFFD000), (Rect{717, 656, 280, 52}));

  for (int tick = 1; tick <= 38; ++tick) EXPECT_EQ(Offer(tooltip, TickAction()), tick > 13) << tick;
  EXPECT_EQ(tooltip.Draw(), EFI_SUCCESS);
  EXPECT_TRUE(Offer(tooltip, TickAction()));
  EXPECT_EQ(tooltip.Draw(), EFI_UNSUPPORTED);
}

class HelpMemoTest : public ToolkitTest {
 protected:
  HelpMemoTest() {
    memo.set_frame_type(FrameType::kHelp);
    memo.SetRect({706, 256, 288, 295});
  }

  std::vector<uint32_t> Show(std::u16string text) {
    memo.SetText(std::move(text));
    DrawHelpFrameBackground();
    DrawAndCompose(memo);
    return Pixels();
  }

  static std::u16string Lines(int first, int last) {
    std::u16string text;
    for (int line = first; line <= last; ++line) text += Numbered(u"Line ", line) + u"\r\n";
    return text;
  }

  MemoControl memo;
};

TEST_F(HelpMemoTest, LongTextScrollsWithinItsLines) {
  Show(Lines(1, 13));
  EXPECT_EQ(memo.MemoKeyScroll(KeyAction(keys::kDown)), EFI_UNSUPPORTED);
  Show(Lines(1, 15));
  rig.Screenshot("help_memo");
  for (const auto& [key, line] :
       {std::pair{keys::kUp, 0}, {keys::kDown, 1}, {keys::kDown, 2}, {keys::kDown, 2}}) {
    EXPECT_EQ(memo.MemoKeyScroll(KeyAction(key)), EFI_SUCCESS);
    EXPECT_EQ(memo.first_visible_line(), line);
  }
  Show(Lines(1, 400));
  EXPECT_EQ(memo.first_visible_line(), 2);
  EXPECT_TRUE(Offer(memo, PointerAction({981, 520}, PointerEvent::kLeftClick)));
  EXPECT_GT(memo.first_visible_line(), 350);
  Show(Lines(1, 20));
  EXPECT_EQ(memo.first_visible_line(), 0);
}

// However few lines fit, a text with more gets a scroll bar, unless the box holds less than a line.
TEST_F(HelpMemoTest, EveryTextTallerThanItsBoxScrolls) {
  const int line = Screen().line_height();
  const struct {
    int height;
    int lines;
    bool scrolls;
  } cases[] = {{19, 2, false}, {line, 2, true}, {2 * line, 3, true}, {3 * line, 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    MemoControl box;
    box.set_frame_type(FrameType::kHelp);
    box.SetRect({706, 256, 288, c.height});
    box.SetText(Lines(1, c.lines));
    DrawHelpFrameBackground();
    DrawAndCompose(box);
    EXPECT_EQ(box.scroll_bar_shown(), c.scrolls);
    EXPECT_EQ(box.MemoKeyScroll(KeyAction(keys::kDown)) == EFI_SUCCESS, c.scrolls);
    EXPECT_EQ(box.first_visible_line(), c.scrolls ? 1 : 0);
  }
}

TEST_F(HelpMemoTest, SpecialTexts) {
  const auto blank = Show(u"");
  const auto hello = Show(u"Hello");
  ASSERT_NE(hello, blank);
  EXPECT_EQ(Show(u"HLVGUID:85D2220D-BE1B-428C-8189-02549689EC42 Hello"), hello);
  for (const char16_t* nothing :
       {u"HLVGUID:85D2", u"FFSGUID:85D2", u"FFSGUID:85D2220D-BE1B-428C-8189-02549689EC42"}) {
    EXPECT_EQ(Show(nothing), blank);
  }
  // The background picture is far larger than the help frame, which alone is erased.
  EXPECT_NE(Show(u"FFSGUID:68BA3E2A-9992-47E6-A087-1C2CC9874CA5"), blank);
  EXPECT_EQ(Show(u""), blank);

  const auto ruled = Show(u"STR_LINE");
  for (size_t i = 0; i < ruled.size(); ++i) {
    const size_t row = i / 1024;
    ASSERT_TRUE(ruled[i] == blank[i] || (row >= 401 && row < 405)) << row;
  }
  EXPECT_NE(ruled, blank);
}

TEST_F(ControlsTest, ASubtitleTakesItsRowsAndAsksForRefreshes) {
  const auto text = SetHiiString(OwnPackage(), 0, "en-US", u"One\nTwo\nThree");
  ControlInfo info = MakeControl(ControlKind::kSubtitle, OwnPackage(), MakeSubtitleOpcode(*text));
  info.refresh_ticks = 2;
  MemoControl memo;
  ASSERT_EQ(memo.Initialize(info), EFI_SUCCESS);
  memo.SetDimensions({600, 22});
  EXPECT_EQ(memo.rect().height, 3 * (22 + 4));
  EXPECT_EQ(memo.SetFocus(true), EFI_UNSUPPORTED);
  for (int tick = 1; tick <= 4; ++tick) EXPECT_EQ(Offer(memo, TickAction()), tick % 2 == 0);

  info.active = false;
  EXPECT_EQ(MemoControl().Initialize(info), EFI_UNSUPPORTED);
}

}  // namespace
}  // namespace parlen
