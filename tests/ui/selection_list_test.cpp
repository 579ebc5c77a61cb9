/*
 * Drives the selection list, and the popup that shows one, with key and pointer actions and
 * compares the outcome with fixed numbers. The fixture turns texts into a one-of question, opens a
 * list on it, draws it and records what its callback reports. A test offers actions to that list
 * and then looks at the selection, the scroll position, the reports or the pixels. The popup test
 * queues its keys in the rig beforehand, since the popup call returns only once it has an outcome.
 */
#include "ui/dialogs/selection_list.h"

#include "browser/question.h"
#include "platform/hii_strings.h"
#include "tests/ui/toolkit_test.h"
#include "ui/decorations.h"
#include "ui/dialogs/selection_popup.h"
#include "virtual_board/ifr_builder.h"

namespace parlen {
namespace {

namespace ifr = virtual_board::ifr;

class SelectionListTest : public ToolkitTest {
 protected:
  static EFI_STRING_ID Text(std::u16string_view text) {
    return *SetHiiString(OwnPackage(), 0, "en-US", text);
  }

  // An option's value equals its position in `texts`, so a reported number can be compared
  // directly with the caller's vector.
  static ControlInfo OneOf(const std::vector<std::u16string>& texts) {
    constexpr ifr::Store kStore{.id = 1, .guid = {}, .name = "Test", .size = 1};
    ifr::Ifr options;
    for (size_t i = 0; i < texts.size(); ++i) options += ifr::Option(Text(texts[i]), i);
    const ifr::Ifr code = ifr::OneOf({1, Text(u"Fan mode"), 0, kStore.At(0)}, options);
    return MakeControl(ControlKind::kOneOf, OwnPackage(), Opcode::Parse(code.bytes()));
  }

  // Opens `list` on that many options.
  void Open(int count) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(Numbered(u"Option ", i));
    // A second Open in one test replaces the first list, and the new one is made before the old
    // one goes.
    list = MakeOwned<SelectionList>();
    ASSERT_EQ(list->Initialize(OneOf(texts)), EFI_SUCCESS);
    list->SetCallback([this](std::optional<size_t> id) { reports.push_back(id); });
    DrawAndCompose(*list);
  }

  // `row` counts from the top visible row and is not an option's index: with option 19 on top,
  // Row(2) lies on option 21.
  Point Row(int row) {
    const Rect first = list->geometry().first_row;
    return Middle(first.Moved({0, row * first.height}));
  }

  Owned<SelectionList> list;
  // In order of arrival: the index of an accepted option, or nullopt when the list was left
  // without a choice.
  std::vector<std::optional<size_t>> reports;
};

// A row is 30 high and the frame adds 62, so 3 rows give 3 * 30 + 62 = 152 and 2 rows give 122.
TEST_F(SelectionListTest, Geometry) {
  Open(3);
  EXPECT_EQ(list->rect(), (Rect{296, 308, 432, 152}));
  EXPECT_EQ(rig.BoundsOf(0xFFC600), (Rect{312, 354, 400, 30}));
  rig.Screenshot("list_3");
  Open(15);
  EXPECT_EQ(list->rect().width, 432);
  Open(16);
  // The height stops at 15 rows, 15 * 30 + 62 = 512. The sixteenth option makes the list scroll
  // and widens it by 24.
  EXPECT_EQ(list->rect(), (Rect{284, 158, 456, 512}));
  rig.Screenshot("list_16");

  list = MakeOwned<SelectionList>();
  list->Initialize(OneOf({std::u16string(500, u'W'), u"Short"}));
  DrawAndCompose(*list);
  // A text wider than the screen is held to 984, which leaves 20 on either side of 1024.
  EXPECT_EQ(list->rect(), (Rect{20, 323, 984, 122}));
  rig.Screenshot("list_wide");
}

TEST_F(SelectionListTest, KeysStopAtTheEndsAndArrowsWrap) {
  Open(40);
  const Point up_arrow{list->geometry().first_row.right() + 15, list->geometry().first_row.y + 5};
  // Each step starts where the last one ended, so their order matters. With 15 rows in view, Page
  // Down first stops at the last visible row, 14; Down then scrolls by one. End stays on 15,
  // already the last row in view. The wheel's -20 takes option 39 to 19.
  const struct {
    ActionRecord action;
    int selected, first_visible;
  } steps[] = {
      {KeyAction(keys::kUp), 0, 0},
      {KeyAction(keys::kPageDown), 14, 0},
      {KeyAction(keys::kDown), 15, 1},
      {KeyAction(keys::kEnd), 15, 1},
      {KeyAction(keys::kPageUp), 1, 1},
      {KeyAction(keys::kPageUp), 0, 0},
      {PointerAction(up_arrow, PointerEvent::kLeftClick), 39, 25},
      {KeyAction(keys::kDown), 39, 25},
      {PointerAction({}, PointerEvent::kNone, -20), 19, 19},
      {PointerAction(Row(2)), 21, 19},
      {PointerAction(up_arrow + Point{0, 20}, PointerEvent::kLeftClick), 0, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(&step - steps);
    EXPECT_TRUE(Offer(*list, step.action));
    DrawAndCompose(*list);
    EXPECT_EQ(list->model().selected(), step.selected);
    EXPECT_EQ(list->model().first_visible(), step.first_visible);
  }
  EXPECT_FALSE(Offer(*list, KeyAction(keys::F(10))));
  // Moving the selection, even by a click on an arrow, reports nothing.
  EXPECT_TRUE(reports.empty());
}

// The press reports row 3 although the key had selected row 1. A right click gives nullopt even
// when it lands on a row.
TEST_F(SelectionListTest, APressAcceptsTheRowPressed) {
  Open(5);
  Offer(*list, KeyAction(keys::kDown));
  Offer(*list, PointerAction(Row(3), PointerEvent::kLeftClick));
  Offer(*list, PointerAction(Row(1), PointerEvent::kRightClick));
  EXPECT_EQ(reports, (std::vector<std::optional<size_t>>{3, std::nullopt}));
}

TEST_F(SelectionListTest, EmptyOptionsAreLeftOutButKeepTheirIndexes) {
  SelectionList some;
  ASSERT_EQ(some.Initialize(OneOf({u"", u"Low", u"", u"High"})), EFI_SUCCESS);
  some.SetCallback([this](std::optional<size_t> id) { reports.push_back(id); });
  // Down goes from "Low" to "High", the second row shown, yet the report is 3, its place in the
  // full set.
  Offer(some, KeyAction(keys::kDown));
  Offer(some, KeyAction(keys::kEnter));
  EXPECT_EQ(reports, (std::vector<std::optional<size_t>>{3}));
  EXPECT_EQ(SelectionList().Initialize(OneOf({u"", u""})), EFI_NOT_FOUND);
}

TEST_F(SelectionListTest, AListDroppedByItsCallbackLeavesTheScreenAtOnceAndMemoryLater) {
  const auto before = Pixels();
  Open(20);
  // A copy lives in the callback, so the use count tells whether the list's memory still exists: 2
  // while it does, 1 afterwards.
  const auto alive = std::make_shared<int>();
  SelectionList* const dropped = list.get();
  list->SetCallback([&, alive](std::optional<size_t>) {
    list.reset();
    EXPECT_TRUE(dropped->retired());
    EXPECT_TRUE(Pixels() == before);
    EXPECT_EQ(PopupNestingCount(), 0);
  });
  {
    // The list is dropped inside its own dispatch. This outer scope holds its memory beyond that
    // dispatch, which lets the test see the count at 2 before the scope ends.
    const DispatchScope outer;
    EXPECT_TRUE(Offer(*dropped, PointerAction(Row(1), PointerEvent::kLeftClick)));
    EXPECT_EQ(alive.use_count(), 2);
  }
  EXPECT_EQ(alive.use_count(), 1);
}

TEST_F(SelectionListTest, ThePopupGivesTheCallersIndex) {
  // The fixture's destructor stops the UI again, so a second stop must do no harm.
  StopGraphicalUi();
  std::vector<PostSelectionItem> items(4);
  for (int i = 0; i < 4; ++i) items[i].Text = Text(Numbered(u"Disk ", i));
  items[0].Attribute = items[2].Attribute = PostSelectionItem::kHidden;
  const EFI_STRING_ID title = Text(u"Select a Boot device");

  rig.ThenPress({keys::kDown, keys::kEnter});
  const auto chosen = RunSelectionPopup(OwnPackage(), title, items);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, 3u);
  rig.ThenPress({keys::kEscape});
  EXPECT_EQ(RunSelectionPopup(OwnPackage(), title, items).status(), EFI_ABORTED);
  rig.Then([&] { rig.Screenshot("list_empty"); });
  // Without items Enter has nothing to accept and the popup stays open until Escape.
  rig.ThenPress({keys::kEnter, keys::kDown, keys::kEscape});
  EXPECT_EQ(RunSelectionPopup(OwnPackage(), title, {}).status(), EFI_ABORTED);
}

}  // namespace
}  // namespace parlen
