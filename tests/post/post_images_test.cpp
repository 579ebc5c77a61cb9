#include "post/post_images.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <numeric>
#include <set>

#include "graphics/image_files.h"
#include "graphics/saved_screen.h"
#include "host/core.h"
#include "platform/display.h"
#include "platform/post_state.h"
#include "post/bgrt.h"
#include "post/gif_animation.h"
#include "post/screen_copy.h"
#include "tests/support/image_codecs.h"

namespace parlen {
namespace {

using namespace std::chrono_literals;

constexpr size_t kBgrtStatus = 38;

// Every pixel's colour tells where in the image it is.
Color ColorAt(Point point) { return 0x800000 | point.y << 11 | point.x; }

Image Pattern(Size size) {
  Image image = *Image::Allocate(size, kBlack);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) image.surface().Row(y)[x] = ColorAt({x, y});
  }
  return image;
}

class PostImagesTest : public testing::Test {
 protected:
  PostImagesTest() { LocateGop(); }

  // The one installed table, whose bytes must add up to zero.
  Bytes Bgrt() {
    EXPECT_EQ(core_.acpi_tables().size(), 1u);
    const Bytes table = core_.acpi_tables().at(0);
    EXPECT_EQ(std::accumulate(table.begin(), table.end(), 0) % 256, 0);
    return table;
  }

  host::Core core_;
};

TEST_F(PostImagesTest, PlacesAndClips) {
  using enum Placement;
  const struct {
    Size size;
    ImagePosition position;
    Rect drawn;
    Point first_pixel = {};
  } cases[] = {
      {{300, 200}, {kCentre}, {362, 193, 300, 200}},
      {{500, 400}, {kCentre}, {262, 184, 500, 400}},
      {{20, 10}, {kBottomRight, 10, 10}, {994, 748, 20, 10}},
      {{20, 10}, {kRightCentre, 4, 99}, {1000, 379, 20, 10}},
      {{20, 10}, {kBottomLeft, 4, 8}, {4, 750, 20, 10}},
      {{20, 10}, {Placement{77}, 1020, -3}, {1020, 0, 4, 7}, {0, 3}},
      {{1100, 10}, {kTopCentre, 0, 5}, {0, 5, 1024, 10}, {38, 0}},
      {{20, 10}, {kTopLeft, 1024, 0}, {}},
      {{20, 10}, {kBottomRight, INT64_MIN, INT64_MAX}, {}},
  };
  for (const auto& [size, position, drawn, first_pixel] : cases) {
    TrackDrawnRect(true);
    BlitWithPlacement(Pattern(size), position);
    TrackDrawnRect(false);
    EXPECT_EQ(GetDrawnRect(), drawn) << drawn.x << ',' << drawn.y;
    if (drawn.empty()) continue;
    EXPECT_EQ(core_.display().Pixel(drawn.x, drawn.y), ColorAt(first_pixel));
    EXPECT_EQ(core_.display().Pixel(drawn.right() - 1, drawn.bottom() - 1),
              ColorAt(first_pixel + Point{drawn.width - 1, drawn.height - 1}));
  }
}

TEST_F(PostImagesTest, TheBgrtShowsWhatWasDrawn) {
  TrackDrawnRect(true);
  BlitWithPlacement(Pattern({2, 2}), {Placement::kTopLeft, 100, 50});
  BlitWithPlacement(Pattern({1, 1}), {Placement::kTopLeft, 102, 51});
  PublishLogoBgrt();

  const Bytes table = Bgrt();
  ASSERT_EQ(table.size(), 56u);
  EXPECT_EQ(std::string(&table[10], &table[24]), "KORVENVYXSETUP");
  EXPECT_EQ(Load<uint32_t>(table, 36), 0x00010001u);  // version 1, displayed, a bitmap
  EXPECT_EQ(Load<uint32_t>(table, 48), 100u);
  EXPECT_EQ(Load<uint32_t>(table, 52), 50u);

  const auto* bmp = reinterpret_cast<const uint8_t*>(*Load<uint64_t>(table, 40));
  ASSERT_EQ(Load<uint32_t>({bmp, 6}, 2), 78u);
  int width = 0, height = 0, channels = 0;
  uint8_t* const rgb = stbi_load_from_memory(bmp, 78, &width, &height, &channels, 3);
  ASSERT_EQ((Size{width, height}), (Size{3, 2}));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Rgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]),
              core_.display().Pixel(100 + i % 3, 50 + i / 3));
  }
  stbi_image_free(rgb);
}

TEST_F(PostImagesTest, TheBgrtFollowsTheLogoOffTheScreen) {
  EXPECT_EQ(ReinstallBgrt(), EFI_SUCCESS);
  EXPECT_TRUE(core_.acpi_tables().empty());
  TrackDrawnRect(true);
  BlitWithPlacement(Pattern({4, 4}), {});
  PublishLogoBgrt();

  StopAnimationsAndClear();
  EXPECT_EQ(Bgrt()[kBgrtStatus], 0);
  RemoveBgrt();
  EXPECT_TRUE(core_.acpi_tables().empty());
  RestoreBgrt();
  EXPECT_EQ(ReinstallBgrt(), EFI_SUCCESS);
  EXPECT_EQ(Bgrt()[kBgrtStatus], 0);
}

TEST_F(PostImagesTest, ASavedScreenComesBackInItsOwnResolution) {
  BlitWithPlacement(Pattern({1024, 768}), {});
  const auto before = core_.display().Pixels();
  const SavedScreen copy = SavedScreen::Capture();
  SetGopModeExact({640, 480});
  copy.Restore();
  EXPECT_TRUE(core_.display().Pixels() == before);
}

TEST_F(PostImagesTest, AGifLogoMovesAndIsPublishedAsNotDisplayed) {
  // One pixel, blue for 100 ms and then red for 100 ms.
  constexpr char kGif[] =
      "GIF89a\1\0\1\0\x80\0\0\0\0\xFF\xFF\0\0"
      "!\xF9\4\0\x0A\0\0\0,\0\0\0\0\1\0\1\0\0\2\2\x44\1\0"
      "!\xF9\4\0\x0A\0\0\0,\0\0\0\0\1\0\1\0\0\2\2\x4C\1\0;";
  TrackDrawnRect(true);
  ASSERT_TRUE(DrawImage(BytesOf(kGif), {Placement::kTopLeft, 7, 9}, ImageFit::kKeepMode));
  PublishLogoBgrt();
  EXPECT_EQ(Bgrt()[kBgrtStatus], 0);

  std::set<Color> seen;
  for (int i = 0; i < 10; ++i) {
    core_.events().Advance(50ms);
    seen.insert(core_.display().Pixel(7, 9));
  }
  EXPECT_EQ(seen, (std::set<Color>{0x0000FF, 0xFF0000}));
  StopAnimationsAndClear();
  core_.events().Advance(1s);
  EXPECT_EQ(core_.display().Pixel(7, 9), kBlack);
}

TEST_F(PostImagesTest, ALargeImageGetsAModeThatFitsIt) {
  BlitWithPlacement(Pattern({800, 600}), {});
  const auto bmp = CaptureScreenToBmp({0, 0, 800, 600});
  SetGopModeExact({640, 480});
  ASSERT_TRUE(DrawImage(bmp->bytes(), {Placement::kCentre}, ImageFit::kFitScreen));
  EXPECT_EQ(core_.display().Pixel(799, 599), ColorAt({799, 599}));
}

TEST_F(PostImagesTest, AnimationsLoopUntilDamagedOrUntilSetupTakesTheScreen) {
  const size_t events = core_.events().open_count();
  // Frame n is all of colour n. Its 50 ms are shown as 100.
  const auto frame = [](uint8_t n) { return test::GifFrame{{0, 0, 4, 4}, Bytes(16, n), 5}; };
  Bytes file = test::EncodeGif({4, 4}, {frame(1), frame(2), frame(3)});
  // Only drawing starts an animation: a loaded picture owns its pixels alone.
  constexpr EFI_GUID kFile = Guid("1D3C0A8E-5B43-4C7A-9E61-3F0B2A7D8C45");
  core_.volume().AddResource(kFile, file);
  EXPECT_EQ(LoadImageFromFv(kFile).size(), (Size{4, 4}));
  EXPECT_EQ(core_.events().open_count(), events);
  ASSERT_TRUE(DrawImage(file, {Placement::kTopLeft, 10, 10}, ImageFit::kKeepMode));
  file.resize(file.size() - 4);
  ASSERT_TRUE(DrawImage(file, {Placement::kTopLeft, 20, 10}, ImageFit::kKeepMode));
  file = {};
  core_.events().Advance(50ms);
  for (const uint8_t shown : {2, 3, 1, 2}) {
    EXPECT_EQ(core_.display().Pixel(13, 13), test::GifColor(shown));
    EXPECT_EQ(core_.display().Pixel(23, 13), test::GifColor(2));
    core_.events().Advance(100ms);
  }

  SetPostState(PostState::kInSetup);
  core_.display().ClearBlts();
  core_.events().Advance(1s);
  EXPECT_TRUE(core_.display().blts().empty());
  EXPECT_EQ(core_.events().open_count(), events);
}

}  // namespace
}  // namespace parlen
