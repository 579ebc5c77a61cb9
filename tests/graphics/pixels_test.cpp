/*
 * Checks blending, blurring and frame drawing against simple models that work pixel by pixel, or
 * against values worked out by hand. The models use AlphaBlendPixel, Crop and Find themselves, so
 * the first test pins the blend to fixed numbers. Pictures come from seeded noise or a single
 * fill, and a copy is kept wherever the expected result depends on the old pixels.
 */
#include <gtest/gtest.h>

#include "graphics/blend.h"
#include "graphics/effects.h"
#include "tests/graphics/pictures.h"

namespace parlen {
namespace {

TEST(Color, BlendsAndMixes) {
  // (68 * 80 + 255 * 175) / 255 is 196.3, which is rounded down.
  EXPECT_EQ(AlphaBlendPixel(0x44, 0xFF, 80), 196u);
  // Half of 255 is not whole, so the order of the arguments decides between 127 and 128.
  EXPECT_EQ(MixColorsHalf(kBlack, kWhite), 0x7F7F7Fu);
  EXPECT_EQ(MixColorsHalf(kWhite, kBlack), 0x808080u);
  EXPECT_FALSE(ColorDiffers(0xFFFEFEFE, kKeyColor));
}

TEST(Blit, EveryModeClipsAndKeepsTheTopByte) {
  constexpr int kSkipped = 0;
  constexpr int kOwn = -1;
  constexpr int kOwnFaded = -2;
  const struct {
    bool per_pixel_alpha;
    BlendOptions options;
    // The alpha expected for ordinary pixels and for those of the key colour. With per-pixel alpha
    // the key colour is not skipped but blended by its own top byte.
    int alpha, key_alpha;
  } modes[] = {{false, {false}, 255, 255},      {false, {true}, 255, kSkipped},
               {false, {false, 229}, 229, 229}, {false, {true, 229}, 229, kSkipped},
               {true, {true}, kOwn, kOwn},      {true, {true, 229}, kOwnFaded, kOwnFaded}};
  Image source = Noise({23, 40}, 1);
  // Puts one key-coloured pixel in each row, as noise would hardly ever contain any. The next line
  // then makes two rows fully transparent for the per-pixel modes.
  for (int y = 0; y < 40; ++y) Paint(source.surface().Row(y)[y % 23], kKeyColor);
  ClearSurface(source.surface().Crop({0, 20, 23, 2}), 0x00123456);
  const Image before = Noise({22, 37}, 2);

  for (const auto& mode : modes) {
    // The first place cuts off the left and top, the second the right and bottom, and the third
    // lies just outside the 22 columns, so nothing may change.
    for (const Point at : {Point{-4, -6}, Point{3, 5}, Point{22, 0}}) {
      Image buffer = before.Clone();
      BlitAlphaImage(buffer, at, source, mode.per_pixel_alpha, mode.options);
      Image expected = before.Clone();
      for (int i = 0; i < 23 * 40; ++i) {
        const Color pixel = At(source, i % 23, i / 23);
        int alpha = ColorDiffers(pixel, kKeyColor) ? mode.alpha : mode.key_alpha;
        // A pixel with alpha 128 keeps 128 in the one mode and gets 128 * 229 / 255 = 114 in the
        // faded one.
        if (alpha < 0) alpha = AlphaOf(pixel) * (alpha == kOwn ? 255 : 229) / 255;
        if (Color* under = expected.surface().Find(at + Point{i % 23, i / 23})) {
          Paint(*under, AlphaBlendPixel(pixel, *under, alpha));
        }
      }
      ASSERT_EQ(PixelsOf(buffer), PixelsOf(expected)) << &mode - modes << " at " << at.x;
    }
  }
}

TEST(Blit, IsExactForEveryLevelAndAlpha) {
  Image source = Filled({256, 256}, 0);
  for (int i = 0; i < 256 * 256; ++i) {
    // The column is the grey level and the row the alpha, so the source holds every pair of the
    // two.
    source.surface().Row(i / 256)[i % 256] = WithAlpha(0x010101 * (i % 256), i / 256);
  }
  for (int level = 0; level < 256; level += 3) {
    // The channels take three neighbouring levels, so steps of 3 still reach all 256 levels
    // underneath.
    const Color under = Rgb(level, std::min(level + 1, 255), std::min(level + 2, 255));
    Image buffer = Filled(source.size(), under);
    BlendRectToBuffer(buffer, {}, source);
    int wrong = 0;
    for (int i = 0; i < 256 * 256; i += 7) {
      wrong +=
          At(buffer, i % 256, i / 256) != AlphaBlendPixel(0x010101 * (i % 256), under, i / 256);
    }
    ASSERT_EQ(wrong, 0) << level;
  }
}

TEST(Blit, EdgeSmoothingMixesOnlyTheOutermostPixels) {
  Image source = Filled({5, 5}, kKeyColor);
  ClearSurface(source.surface().Crop({1, 1, 3, 3}), 200);
  Image buffer = Filled({5, 5}, kBlack);
  BlitAlphaImage(buffer, {}, source, false, {.global_alpha = 0, .edge_smoothing = true});
  // With global alpha 0 the middle of the square is not drawn. A side pixel is half of 200 over
  // black, 100; a corner is 150, half-way between that and 200.
  EXPECT_EQ(PixelsOf(buffer.surface().Crop({0, 1, 5, 2})),
            (std::vector<Color>{0, 150, 100, 150, 0, 0, 100, 0, 100, 0}));
}

Color MeanOf(ConstSurface box) {
  int red = 0, green = 0, blue = 0;
  const std::vector<Color> pixels = PixelsOf(box);
  for (const Color pixel : pixels)
    red += RedOf(pixel), green += GreenOf(pixel), blue += BlueOf(pixel);
  // The box must hold at least one pixel, or the division has no divisor. Each channel is rounded
  // down.
  const int count = pixels.size();
  return Rgb(red / count, green / count, blue / count);
}

TEST(Blur, IsTheMeanOfTheBoxInsideTheImage) {
  for (const Size size : {Size{1, 1}, Size{2, 7}, Size{9, 2}, Size{43, 19}}) {
    for (const Size box : {Size{1, 1}, Size{3, 3}, Size{5, 5}, Size{4, 2}, Size{11, 11}}) {
      for (const Image& before : {Noise(size, 3), Filled(size, 0xFFFFFFFF)}) {
        Image blurred = before.Clone();
        ASSERT_EQ(BoxBlur(blurred, box), EFI_SUCCESS);
        for (int i = 0; i < size.width * size.height; ++i) {
          const int x = i % size.width, y = i / size.width;
          // An even box reaches further to the left and up: 4 x 2 covers x - 2 to x + 1 and y - 1
          // to y. Crop cuts it at the border, so the mean there is taken over fewer pixels.
          const Rect around = Rect::At({x - box.width / 2, y - box.height / 2}, box);
          ASSERT_EQ(At(blurred, x, y),
                    WithAlpha(MeanOf(before.surface().Crop(around)), AlphaOf(At(before, x, y))))
              << size.width << " wide, box " << box.width << ", at " << x << ", " << y;
        }
      }
    }
  }
}

// Tiles are 64 x 16: the changes lie inside one, across their edges, and at the picture's edges.
// Where a prepared picture is blurred, a piece of a change may lie in what the preparing paints.
TEST(Blur, BroughtUpToDateIsTheBlurOfTheNewPicture) {
  const std::vector<std::vector<Rect>> changes = {{},
                                                  {{0, 0, 1, 1}},
                                                  {{149, 36, 1, 1}},
                                                  {{60, 14, 10, 5}},
                                                  {{0, 0, 150, 37}},
                                                  {{5, 30, 3, 7}, {130, 2, 20, 1}, {64, 16, 1, 1}}};
  const std::function<void(Surface, Point)> paint_a_panel = [](Surface piece, Point at) {
    // The piece begins at `at` in the whole picture, so the panel is moved back by that much: for
    // a piece from 64, 16 it starts at -14, -6, and Crop trims it.
    ClearSurface(piece.Crop(Rect{50, 10, 40, 20}.Moved(Point{} - at)), 0x00123456);
  };
  for (const Size size : {Size{150, 37}, Size{64, 16}, Size{1, 1}}) {
    for (const Size box : {Size{5, 5}, Size{4, 2}, Size{1, 1}, Size{11, 11}}) {
      for (const auto& prepare : {std::function<void(Surface, Point)>(), paint_a_panel}) {
        for (const std::vector<Rect>& areas : changes) {
          const Image before = Noise(size, 4);
          Image after = before.Clone();
          for (const Rect area : areas) {
            const Surface changed = after.surface().Crop(area);
            for (int y = 0; y < changed.height(); ++y) {
              // The top byte too: the blur keeps it, and so must its update.
              for (Color& pixel : changed.Row(y)) pixel ^= 0x80FFFFFF;
            }
          }
          const auto blur_of = [&](const Image& picture) {
            Image blurred = picture.Clone();
            if (prepare) prepare(blurred, {});
            EXPECT_EQ(BoxBlur(blurred, box), EFI_SUCCESS);
            return blurred;
          };
          Image blurred = blur_of(before);
          // Gets the unprepared pictures, while `blurred` was made from a prepared one. The
          // function has to prepare the pieces it blurs anew, or they would not match a full blur.
          ASSERT_EQ(BlurWhereChanged(blurred, after, before, box, prepare), EFI_SUCCESS);
          ASSERT_EQ(PixelsOf(blurred), PixelsOf(blur_of(after)))
              << size.width << " wide, box " << box.width << " x " << box.height << ", case "
              << &areas - changes.data() << (prepare ? ", prepared" : "");
        }
      }
    }
  }
  Image other = Noise({150, 36}, 4);
  const Image picture = Noise({150, 37}, 4);
  EXPECT_EQ(BlurWhereChanged(other, picture, picture, {5, 5}), EFI_INVALID_PARAMETER);
}

TEST(Blur, OfAnAreaStaysInsideIt) {
  Image image = Filled({9, 9}, kBlack);
  image.surface().Row(4)[4] = kWhite;
  BlurScreenArea(image, {-3, 2, 8, 20});
  // The area ends before column 5, so the white pixel at 4, 4 spreads to columns 3 and 4 only.
  // Each gets a ninth of 255, 28.
  EXPECT_EQ(BoundsOfAllBut(image, kBlack), (Rect{3, 3, 2, 3}));
  EXPECT_EQ(At(image, 3, 3), Rgb(28, 28, 28));
}

TEST(SoftenImageEdges, CountsTransparentNeighboursAtAFifth) {
  Image image = Filled({3, 1}, 0xFF000064);
  image.surface().Row(0)[0] = kKeyColor;
  SoftenImageEdges(image);
  // The key colour's channels of 254 count as 50. Red is then 50 / 3 = 16, and blue (50 + 100 +
  // 100) / 3 = 83 = 0x53. The last pixel has no transparent neighbour and stays.
  EXPECT_EQ(PixelsOf(image), (std::vector<Color>{kKeyColor, 0xFF101053, 0xFF000064}));
}

TEST(Frame, HasItsOutlineAndShadowRamps) {
  Image image = Filled({60, 50}, kKeyColor);
  DrawFrameEdge(image);
  EXPECT_EQ(BoundsOfColor(image, kBlack), (Rect{9, 9, 37, 27}));
  const Color k = kKeyColor;
  EXPECT_EQ(PixelsOf(image.surface().Crop({9, 9, 4, 4})),
            (std::vector<Color>{k, k, 0, 0, k, 0, 0, k, 0, 0, k, k, 0, k, k, k}));

  ClearSurface(image, kWhite);
  DrawFrameShadow(image);
  const auto alphas = [&](Rect line) {
    std::vector<int> result;
    for (const Color pixel : PixelsOf(image.surface().Crop(line)))
      result.push_back(255 - BlueOf(pixel));
    return result;
  };
  // Begins on the outline itself, column 45 or row 35, where there is no shadow. To the right and
  // below, the ramp is ten pixels long, against seven on the other two sides.
  const std::vector<int> far{0, 180, 150, 150, 150, 120, 90, 60, 50, 30, 20, 0};
  EXPECT_EQ(alphas({30, 1, 1, 9}), (std::vector{0, 20, 30, 50, 60, 90, 120, 150, 0}));
  EXPECT_EQ(alphas({1, 25, 9, 1}), (std::vector{0, 30, 50, 60, 90, 120, 150, 180, 0}));
  EXPECT_EQ(alphas({45, 25, 12, 1}), far);
  EXPECT_EQ(alphas({30, 35, 1, 12}), far);
  EXPECT_EQ(BoundsOfAllBut(image.surface().Crop({10, 10, 35, 25}), kWhite), Rect{});
}

}  // namespace
}  // namespace parlen
