/*
 * Draws lines, fills, panels and boxes into small images and compares the pixels with pictures
 * made of characters or with lists of colours. A character doubles as a colour, so '#' in a
 * drawing call is '#' in the expected picture, and '.' is the key colour that an untouched pixel
 * keeps. Where blending matters, the images start out black instead and the expected values are
 * numbers. A last group of tests covers gradients, whose rounding is fixed level by level.
 */
#include "graphics/shapes.h"

#include <gtest/gtest.h>

#include <functional>

#include "graphics/box_styles.h"
#include "graphics/panels.h"
#include "tests/graphics/pictures.h"

namespace parlen {
namespace {

using Drawing = std::function<void(Surface)>;

// The expected picture also sets the size of the surface, so it needs at least one row and rows of
// equal length.
void ExpectArt(const Drawing& draw, const Art& expected) {
  Image image = Filled({int(expected[0].size()), int(expected.size())}, kKeyColor);
  draw(image);
  EXPECT_EQ(ArtOf(image), expected);
}

TEST(Shapes, LinesLookTheSameFromBothEnds) {
  const Art shallow{"##.......", "..###....", ".....##..", ".......##"};
  ExpectArt([](Surface s) { DrawLine(s, {0, 0}, {8, 3}, '#'); }, shallow);
  // The same line with its ends swapped must choose the same pixels where a step could fall either
  // way.
  ExpectArt([](Surface s) { DrawLine(s, {8, 3}, {0, 0}, '#'); }, shallow);
  ExpectArt([](Surface s) { DrawLine(s, {0, 3}, {1, 0}, '#'); }, {".#", ".#", "#.", "#."});
  // A line whose ends coincide still draws its one pixel.
  ExpectArt([](Surface s) { DrawLine(s, {1, 0}, {1, 0}, '#'); }, {".#."});
  ExpectArt([](Surface s) { DrawCrossMark(s, '#'); },
            {".#...#.", "###.###", ".#####.", "..###..", ".#####.", "###.###", ".#...#."});
}

TEST(Shapes, AntialiasedLineSharesItsInkBetweenNeighbours) {
  Image image = Filled({5, 2}, kBlack);
  // The two rows of each column add up to 255: 255 + 0, 191 + 64, 127 + 128, 63 + 192, 0 + 255.
  // The steep line below does the same with the two pixels of each row.
  DrawLineAntialiased(image, {4, 1}, {0, 0}, 0xFF);
  EXPECT_EQ(PixelsOf(image), (std::vector<Color>{255, 191, 127, 63, 0, 0, 64, 128, 192, 255}));
  image = Filled({2, 5}, kBlack);
  DrawLineAntialiased(image, {1, 0}, {0, 4}, 0xFF);
  EXPECT_EQ(PixelsOf(image), (std::vector<Color>{0, 255, 64, 191, 128, 127, 192, 63, 255, 0}));
}

TEST(Shapes, Corners) {
  // With the centre in the top left pixel and a radius of 5, the arc runs from (5, 0) to (0, 5),
  // which needs a surface of 6 x 6.
  ExpectArt([](Surface s) { DrawCircleQuadrants(s, {0, 0}, 5, kBottomRightCorner, '#'); },
            {".....#", ".....#", ".....#", "....#.", "...#..", "###..."});
  ExpectArt([](Surface s) { DrawTopRoundedRect(s, s.bounds(), 2, '#'); },
            {".#####.", "#.....#", "#.....#", "#######"});
  ExpectArt([](Surface s) { DrawBottomRoundedRect(s, s.bounds(), 2, '#'); },
            {"#######", "#.....#", "#.....#", ".#####."});
  ExpectArt([](Surface s) { DrawStairCorner(s, {3, 0}, 4, kTopRightCorner, '#'); },
            {"....", "##..", "..#.", "..#."});
}

TEST(Shapes, Fills) {
  ExpectArt(
      [](Surface s) {
        // The outline has to be closed before the fill, which starts at the centre and stops at
        // '#' pixels.
        DrawTriangle(s, {0, 3}, {3, 0}, {6, 3}, '#');
        FloodFillFromCentre(s, 'o', '#');
      },
      {"...#...", "..#o#..", ".#ooo#.", "#######"});
  // An open region is filled up to the surface's edges, around corners too.
  ExpectArt(
      [](Surface s) {
        // The wall covers two of the three rows, so the fill passes beneath it and comes up on the
        // other side.
        DrawVLine(s, {1, 0}, 2, '#');
        FloodFill4(s, {0, 0}, 'o', '#');
      },
      {"o#oo", "o#oo", "oooo"});
  ExpectArt(
      [](Surface s) {
        DrawRect(s, s.bounds(), '#');
        FillFromCentre(s, s.bounds(), 'o', '#');
      },
      {"####", "#..#", "####"});

  Image image = Filled({1, 3}, kKeyColor);
  // Starts at the bottom and adds the step to each channel by itself. Green goes 1, 2, 3. Blue
  // goes from E8 to F8 and then stays, because another 0x10 would pass FF.
  GradientFillFromCentre(image, 0x01E8, 0x0110, kBlack, GradientDirection::kBottomUp);
  EXPECT_EQ(PixelsOf(image), (std::vector<Color>{0x03F8, 0x02F8, 0x01E8}));
}

TEST(Shapes, ClipToTheSurfaceAndKeepTopBytes) {
  // Each drawing reaches beyond the 10 x 10 window it is given, or has no border to stop it.
  const Drawing drawings[] = {
      [](Surface s) { FillRect(s, {-5, -5, 40, 40}, 0xFF000001); },
      [](Surface s) { DrawRoundedRect(s, {-2, 3, 40, 40}, 9, 1); },
      [](Surface s) { DrawStairCornerRect(s, {2, -3, 9, 40}, 4, 1); },
      [](Surface s) { DrawLine(s, {-9, -4}, {30, 17}, 1); },
      [](Surface s) { DrawLineAntialiased(s, {30, -4}, {-9, 17}, 1); },
      [](Surface s) { FloodFillFromCentre(s, 1, 2); },
      [](Surface s) { FillFromCentre(s, {4, 4, 40, 40}, 1, 2); },
      [](Surface s) {
        DrawCellGrid(s, {.size = {40, 40}, .cell = {4, 4}, .rows = 9, .columns = 9});
      },
      [](Surface s) {
        DrawCloseBox(s, {.stair_corners = true, .corner_length = 9, .inner_glow = true});
      },
  };
  for (const Drawing& draw : drawings) {
    Image image = Filled({30, 30}, 0x77808080);
    // A crop from the middle of a larger image, so that pixels written past any of its edges land
    // in memory that can be checked.
    const Surface window = image.surface().Crop({10, 10, 10, 10});
    draw(window);
    // Guards against a drawing that passes by doing nothing. The message is the drawing's index,
    // which works because the loop variable refers to the array element.
    EXPECT_NE(BoundsOfAllBut(window, 0x808080), Rect{}) << &draw - drawings;
    EXPECT_EQ(BoundsOf(image, [](Color pixel) { return AlphaOf(pixel) != 0x77; }), Rect{});
    // Wipes what was legitimately drawn; a colour that still differs must then lie outside the
    // window.
    ClearSurface(window, 0x808080);
    EXPECT_EQ(BoundsOfAllBut(image, 0x808080), Rect{}) << &draw - drawings;
  }
}

TEST(Panels, CellGrid) {
  CellGrid grid{1, {4, 4}, {2, 2}, 2, 1, '-', '|'};
  ExpectArt([&](Surface s) { DrawCellGrid(s, grid); },
            {".....", ".....", "..|..", ".-|--", "..|..", ".-|--"});
  // Two rows of 2 pixels fill the grid's height of 4, and a third would need 6, so the grid is
  // refused.
  grid.rows = 3;
  EXPECT_EQ(DrawCellGrid({}, grid), EFI_OUT_OF_RESOURCES);
}

TEST(Panels, CloseBox) {
  Image image = Filled({30, 30}, kBlack);
  DrawCloseBox(image, {.cross = 'x', .outline = '#'});
  // The outline keeps 3 pixels away from the edges of the image, and the cross another 5 from the
  // outline: 3 + 5 = 8, and 24 - 10 = 14.
  EXPECT_EQ(BoundsOfColor(image, '#'), (Rect{3, 3, 24, 24}));
  EXPECT_EQ(BoundsOfColor(image, 'x'), (Rect{8, 8, 14, 14}));

  // A colour of 255 over black turns each blended pixel into its alpha. Column 26 is the outline's
  // right side, and the shadow fades over the three columns beyond it.
  DrawCloseBox(image, {.drop_shadow = true, .outline = 1, .shadow = 255});
  EXPECT_EQ(PixelsOf(image.surface().Crop({25, 15, 5, 1})),
            (std::vector<Color>{0, 1, 120, 30, 15}));
  // The glow runs the other way, inward from the outline in column 3, and has faded to nothing by
  // column 11.
  DrawCloseBox(image, {.inner_glow = true, .outline = 1, .glow = 255});
  EXPECT_EQ(PixelsOf(image.surface().Crop({3, 15, 9, 1})),
            (std::vector<Color>{1, 80, 60, 40, 30, 20, 10, 5, 0}));
}

TEST(Panels, CompositePanel) {
  // Full alphas turn the blended bands into plain letters, so the picture shows which band covers
  // which. The shadow outside the outline is two pixels wide, as there are two entries.
  static constexpr uint8_t kSolid[] = {255, 255};
  const PanelStyle style{.filled = true,
                         .raised = true,
                         .highlight_alphas = kSolid,
                         .shadow_alphas = kSolid,
                         .outline = '#',
                         .highlight = 'h',
                         .fill = 'o',
                         .shadow = 's'};
  ExpectArt(
      [&](Surface s) { DrawCompositePanel(s, style); },
      {"...........", "...........", "..#######..", "..#hhhhh#..", "..#hsssh#ss", "..#hsosh#ss",
       "..#hsssh#ss", "..#hhhhh#ss", "..#######ss", "....sssssss", "....sssssss"});
  // Height alone does not help: 7 columns are too few for the panel.
  Image small = Filled({7, 20}, kKeyColor);
  EXPECT_EQ(DrawCompositePanel(small, style), EFI_OUT_OF_RESOURCES);
}

TEST(BoxStyles, OutlinesAndFills) {
  using namespace box_style;
  ExpectArt(
      [](Surface s) {
        // kStepUp puts 'a' in the bottom row and adds 1 for the row above it, which gives 'b'.
        DrawBoxStyleIntoImage(s, {kRounded | kInnerBorder | kStepUp, '#', '+', 'a', 1, 1});
      },
      {".####.", "#++++#", "#+bb+#", "#+aa+#", "#++++#", ".####."});
  ExpectArt([](Surface s) { DrawBoxStyleIntoImage(s, {kSolid | kFill, '#'}); }, {"##", "##"});
  ExpectArt(
      [](Surface s) {
        // None of this 'x' survives: the pixels around the box come back in the key colour, so
        // drawing the box also resets the rest of the surface.
        ClearSurface(s, 'x');
        DrawStyledBox(s, 1, {8, 4}, {kRounded | kHorizontalGradient, '#', 0, 'a', 'c', {3, 5}});
      },
      {".########", ".#aabccc#", ".#aabccc#", ".########", "........."});
}

// Has the gradient cover the whole box, so that for an image one pixel wide or high the returned
// list is the gradient from start to end.
std::vector<Color> Gradient(uint32_t direction, Size size, Color start, Color end) {
  Image image = Filled(size, 0);
  DrawStyledBox(
      image, 0, size,
      {.flags = direction | box_style::kGradientOverWholeBox, .start = start, .end = end});
  return PixelsOf(image);
}

TEST(BoxStyles, GradientsSpreadTheirLevels) {
  using box_style::kHorizontalGradient, box_style::kVerticalGradient;
  // Twelve levels from 0 to 255: four steps of 22, then seven of 21, since 255 does not divide
  // evenly. The last level is 235, so the end colour itself is not reached.
  const std::vector<Color> steep{0, 22, 44, 66, 88, 109, 130, 151, 172, 193, 214, 235};
  EXPECT_EQ(Gradient(kVerticalGradient, {1, 12}, 0, 255), steep);
  EXPECT_EQ(Gradient(kHorizontalGradient, {12, 1}, 0, 255), steep);
  // Red falls by 86 and then by 85, while green, equal at both ends, does not move.
  EXPECT_EQ(Gradient(kVerticalGradient, {1, 3}, 0xFF0900, 0x000900),
            (std::vector<Color>{0xFF0900, 0xA90900, 0x540900}));
  // A hundred pixels share the 30 levels from 0 to 29, about 3.3 each, so runs of three are
  // followed by one of four. The first 14 pixels show that pattern.
  std::vector<Color> gentle = Gradient(kVerticalGradient, {1, 100}, 0, 29);
  gentle.resize(14);
  EXPECT_EQ(gentle, (std::vector<Color>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4}));
}

}  // namespace
}  // namespace parlen
