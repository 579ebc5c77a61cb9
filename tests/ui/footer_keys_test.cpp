// The key caps of the setup screen's footer, which the mouse presses as the keyboard would.
#include "graphics/screen.h"
#include "tests/support/setup_machine.h"
#include "tests/support/ui_rig.h"
#include "ui/hot_click_region.h"

namespace parlen::test {
namespace {

using namespace virtual_board::ifr;

class FooterKeysTest : public SetupMachine {
 protected:
  // The middle of the cap at this position, moved by `dx`.
  static Point Cap(int position, int dx = 0) {
    const Rect cap = Layout().footer_key;
    // With dx 0 this is the centre of the cap. A dx of half the cap's width reaches its right
    // edge, so anything beyond that tests the space next to it.
    return {cap.x + position * Layout().footer_key_step + cap.width / 2 + dx,
            cap.y + cap.height / 2};
  }
  void Click(Point at) { machine_.Click(at.x, at.y); }
};

TEST_F(FooterKeysTest, AClickOnACapIsItsKeyAndNothingElseOnTheFooterActs) {
  EnterSetup();
  machine_.MoveMouse(Cap(0).x, Cap(0).y);
  // Half the width plus 4 lands 4 pixels past the right edge of cap 0. This works as long as the
  // gap between two caps is wider than that.
  Click(Cap(0, Layout().footer_key.width / 2 + 4));  // Between F1 and F5.
  EXPECT_FALSE(Shows(u"General Help"));

  const struct {
    int position;
    std::u16string_view shows;
  } kCaps[] = {{0, u"General Help"},
               {3, u"Save configuration changes and exit setup?"},
               {5, u"Discard changes and exit setup?"}};
  for (const auto& cap : kCaps) {
    Click(Cap(cap.position));
    EXPECT_TRUE(Shows(cap.shows)) << cap.position;
    // Escape closes what the click opened, so the next cap is clicked on a free page.
    machine_.Press(keys::kEscape);
    EXPECT_FALSE(Shows(cap.shows)) << cap.position;
  }
  // A page title after the last Escape shows that setup is still open.
  EXPECT_TRUE(PageTitle().size());
}

TEST_F(FooterKeysTest, ARegionTakesAnyPointerEventInsideItButNoneOnAModalPage) {
  AddForm({Modal(), Text(text_(u"Only Esc leaves"))});
  EnterSetup();
  std::vector<Point> seen;
  HotClickRegion region({10, 20, 30, 40},
                        [&](const ActionRecord& action) { seen.push_back(action.position()); });
  // The region starts at (10, 20) and is 30 by 40, so it covers x 10 to 39 and y 20 to 59. The
  // first two points are opposite corners inside it; the last two lie one pixel past the right and
  // bottom edges.
  for (const Point at : {Point{10, 20}, Point{39, 59}, Point{40, 20}, Point{10, 60}}) {
    ActionRecord move = PointerAction(at);
    const bool inside = at.x < 40 && at.y < 60;
    EXPECT_EQ(region.HandleAction(move), inside ? EFI_SUCCESS : EFI_UNSUPPORTED);
    EXPECT_EQ(move.is_pointer(), !inside) << "a taken event goes no further";
  }
  EXPECT_EQ(seen, (std::vector<Point>{{10, 20}, {39, 59}}));
  ActionRecord key = KeyAction(keys::kEnter);
  EXPECT_EQ(region.HandleAction(key), EFI_UNSUPPORTED);

  OpenTestForm();
  ASSERT_TRUE(Shows(u"Only Esc leaves"));
  ActionRecord click = PointerAction({15, 25}, PointerEvent::kLeftClick);
  // The point (15, 25) is inside the region, so the refusal comes from the modal form opened
  // above.
  EXPECT_EQ(region.HandleAction(click), EFI_UNSUPPORTED);
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace parlen::test
