/*
 * Checks text from the font package up to finished layers: which face serves a character, how
 * glyphs are merged into an image, and how text is wrapped, cut, aligned and coloured. Expected
 * widths are mostly measured with the same font rather than written down, and glyph pixels are
 * compared with a separate reference font. Fonts have to be loaded before text is measured or
 * drawn, which the fixture does once the screen context exists. Layers are inspected before a
 * compose, because composing removes the one-shot ones.
 */
#include "graphics/text/edit_field.h"
#include "graphics/text/font.h"
#include "graphics/text/formatted_text.h"
#include "graphics/text/text_image.h"
#include "graphics/text/word_wrap.h"
#include "tests/graphics/screen_fixture.h"
#include "tests/support/reference_font.h"

namespace parlen {
namespace {

using namespace text_block;
using Rects = std::vector<Rect>;

constexpr FontSize kFont{16, 16};
constexpr Color kBrightRed = 0xFF1010;
// Selects kBrightRed. The escape has no width of its own and can stand in the middle of a word.
const std::u16string kRedEscape = u"\x1B[1;31;40m";

int Width(std::u16string_view text) { return GetTextWidth(text, kFont); }
Image Rendered(std::u16string_view text) { return RenderTextToImage(text, kFont, kWhite).image; }
// AlphaOf serves as the test for a pixel, so the result is the smallest rectangle around the
// pixels with any coverage.
Rect InkOf(ConstSurface image) { return BoundsOf(image, AlphaOf); }

class TextTest : public ScreenFixture {
 protected:
  // A constructor cannot use ASSERT, which returns a value, so a failure here is recorded and the
  // test still runs.
  TextTest() { EXPECT_EQ(LoadFonts(), EFI_SUCCESS); }

  // Of the layers that wait for the next compose.
  static Rects LayerRects() {
    // Goes from the bottom upward, which is the order in which the layers were added.
    Rects rects;
    for (Layer* layer = Screen().layers.bottom(); layer; layer = DisplayList::Above(*layer)) {
      rects.push_back(layer->rect());
    }
    return rects;
  }
  // Needs a list that is not empty, so it has to be called after drawing and before the next
  // compose.
  static const Image& TopImage() { return Screen().layers.top()->image; }
};

// The Latin face for 'a' to 'm', then the CJK face, which has no letters, for 'a' to 'z'.
Bytes TwoFacePackage() {
  const ByteView faces[] = {BuiltFace(0), BuiltFace(2)};
  Bytes package;
  Append(package, BytesOf(FontPackageHeader{.face_count = 2}));
  // The faces begin after the header of 8 bytes and two entries of 12, and offsets count from the
  // start of the package: 8 + 2 * 12 = 32.
  const uint32_t start = 32, first_size = faces[0].size(), second_size = faces[1].size();
  Append(package, BytesOf(FontRangeEntry{start, first_size, u'a', u'm'}));
  Append(package, BytesOf(FontRangeEntry{start + first_size, second_size, u'a', u'z'}));
  for (const ByteView face : faces) Append(package, face);
  return package;
}

TEST_F(TextTest, EarlierRangeWinsAndFirstFaceIsTheFallback) {
  ASSERT_EQ(LoadFonts(TwoFacePackage()), EFI_SUCCESS);
  for (const FontSize font : {kFont, FontSize{26, 26}, FontSize{26, 16}}) {
    ReferenceFont first(BuiltFace(0), font), second(BuiltFace(2), font);
    // Without different widths for these letters the next check could not tell the faces apart. In
    // "Mill Жtrr", 'i' and 'l' lie in both ranges and take the first. 'M', the blank and 'Ж' lie
    // in neither and fall back to the first, and 't' and 'r' lie only in the second.
    ASSERT_NE(first.Width(u"trr"), second.Width(u"trr"));
    EXPECT_EQ(GetTextWidth(u"Mill Жtrr", font), first.Width(u"Mill Ж") + second.Width(u"trr"));
  }
}

TEST_F(TextTest, DamagedPackageLeavesNoFontsAndTextDrawsNothing) {
  // The copies are made before anything is damaged, so each package has one fault of its own.
  Bytes cut = TwoFacePackage(), no_faces = cut, too_many = cut, no_font = cut;
  cut.pop_back();
  // Bytes 6 and 7 hold the number of faces, low byte first: here it becomes 0, and in the next
  // line far more than the package can hold.
  no_faces[6] = 0;
  too_many[7] = 0xFF;
  // Shifts the first face's offset from 32 to 34, so it no longer points at the start of a font.
  // The list below adds a package of 7 bytes, one short of a header.
  no_font[8] += 2;
  for (const Bytes& package : {cut, no_faces, too_many, no_font, Bytes(7)}) {
    EXPECT_EQ(LoadFonts(package), EFI_UNSUPPORTED);
    // The fonts that the fixture loaded are gone as well; a failed load does not fall back to
    // them.
    EXPECT_EQ(Width(u"abc"), 0);
    EXPECT_EQ(DrawTextInBox({0, 0, 90, 28}, u"abc", kFont, false, false), EFI_SUCCESS);
    EXPECT_EQ(Compose(), Rects{});
  }
}

// Each drawing either succeeds whole or fails and adds no layer.
TEST_F(TextTest, AnyAllocationMayFail) {
  // The braces evaluate their elements from left to right, so status i belongs to the i-th drawing
  // and the layers are added in the same order.
  const auto draw = [] {
    return std::array{AddTextLayer({}, u"ab", {kFont}),
                      DrawEditField({0, 0, 99, 28}, u"ab", {kFont, true, true, 1})};
  };
  // A first run without failures provides the images that later rounds must match.
  draw();
  std::vector<std::vector<Color>> whole;
  for (Layer* layer = Screen().layers.bottom(); layer; layer = DisplayList::Above(*layer)) {
    whole.push_back(PixelsOf(layer->image));
  }
  Screen().layers.Clear();
  ASSERT_EQ(whole.size(), 2u);

  // Each round makes a later allocation fail. Once a round ends with the failure still pending,
  // there was no such allocation left, and every earlier one has had its turn.
  for (size_t allocation = 1;; ++allocation) {
    core_.pool().FailAllocation(allocation);
    // Loading is part of the round, so its own allocations are made to fail too.
    const EFI_STATUS fonts = LoadFonts();
    const auto statuses = draw();
    if (core_.pool().failure_pending()) break;
    Layer* layer = Screen().layers.bottom();
    // Walks the statuses and the layers side by side: a success must own the next layer, and a
    // failure is skipped without moving on.
    for (size_t i = 0; i < statuses.size() && !Failed(fonts); ++i) {
      if (Failed(statuses[i])) {
        EXPECT_EQ(statuses[i], EFI_OUT_OF_RESOURCES) << allocation;
        continue;
      }
      ASSERT_TRUE(layer) << allocation;
      EXPECT_EQ(PixelsOf(layer->image), whole[i]) << allocation << " " << i;
      layer = DisplayList::Above(*layer);
    }
    // A layer left over here would belong to a drawing that reported failure.
    EXPECT_TRUE(Failed(fonts) || !layer) << allocation;
    Screen().layers.Clear();
    // The failure has been used up by now, so rendering must work again in full, with nothing
    // incomplete kept from the failed attempt.
    EXPECT_EQ(PixelsOf(Rendered(u"ab")), Failed(fonts) ? std::vector<Color>{} : whole[0])
        << allocation;
  }
}

TEST_F(TextTest, GlyphsSurviveTheCacheFillingUp) {
  const std::vector<Color> expected = PixelsOf(Rendered(u"Boot"));
  std::u16string many;
  // Over four thousand different characters, enough to push the first glyphs out. Rendering the
  // word again must then give the same pixels.
  for (char16_t character = 0x20; character < 0x1000; ++character) many += character;
  EXPECT_EQ(Width(many), ReferenceFont(BuiltFace(0), kFont).Width(many));
  EXPECT_EQ(PixelsOf(Rendered(u"Boot")), expected);
}

TEST_F(TextTest, ImageHoldsTheLargerCoverageOfItsGlyphs) {
  // 'j' reaches left of the image and under its neighbour; the ring of 'Å' stands high.
  const std::u16string text = u"jÅ_jff";
  constexpr FontSize kLarge{40, 40};
  // The trailing blank has no ink and must not widen the image, which is compared with a picture
  // cut to its ink.
  const TextImage rendered = RenderTextToImage(text + u" ", kLarge, 0x123456);
  // Filled with the text colour at alpha 0, so that merging glyphs changes nothing but the alpha.
  Image expected = Filled({400, rendered.height()}, 0x123456);
  ReferenceFont font(BuiltFace(0), kLarge);
  int pen = 0;
  for (const char16_t character : text) {
    const FT_GlyphSlotRec& glyph = font.Load(character);
    for (unsigned i = 0; i < glyph.bitmap.rows * glyph.bitmap.width; ++i) {
      const int x = i % glyph.bitmap.width, y = i / glyph.bitmap.width;
      // Glyph bitmaps hang from the baseline, which lies `ascent` rows below the top of the image.
      const Point at{pen + glyph.bitmap_left + x, rendered.ascent - glyph.bitmap_top + y};
      // The part of 'j' that reaches left of the first pen position is cut off rather than moving
      // the text.
      if (at.x < 0) continue;
      Color* pixel = expected.surface().Find(at);
      ASSERT_TRUE(pixel);
      *pixel = std::max(*pixel, WithAlpha(*pixel, glyph.bitmap.buffer[y * glyph.bitmap.pitch + x]));
    }
    // FreeType gives the advance in 64ths of a pixel.
    pen += glyph.advance.x >> 6;
  }
  EXPECT_EQ(PixelsOf(rendered.image), PixelsOf(expected.surface().Crop(InkOf(expected))));
  EXPECT_EQ(Rendered(u"").size(), Size{});
  // The two marker characters add neither ink nor width.
  EXPECT_EQ(PixelsOf(Rendered(u"\xFFF0g\xFFF1")), PixelsOf(Rendered(u"g")));
}

TEST_F(TextTest, Wraps) {
  const struct {
    // `fitting` is a sample whose measured width is the limit, so the cases do not depend on pixel
    // counts. A word too long for a line is broken one character earlier than would fit: with room
    // for four, "0123456" becomes "012" and "3456". With no room at all a line still takes one
    // character, so wrapping always ends.
    std::u16string text, fitting;
    TextLines lines;
  } cases[] = {
      {u"", u"00", {}},
      {u"00 00", u"00 00", {u"00 00"}},
      {u"00 00  000", u"00 00 ", {u"00 00", u" 000"}},
      {u"00 00 00", u"00 00", {u"00", u"00 00"}},
      {u"0123456", u"0000", {u"012", u"3456"}},
      {u" 0123", u" 00", {u" 0", u"1", u"23"}},
      {u"一 一一一", u"一 一一", {u"一 一", u"一一"}},
      // Korean breaks at blanks, and no line begins with closing punctuation.
      {u"표시되는 페이지입니다.", u"표시되는 페이지입", {u"표시되는", u"페이지입니다."}},
      {u"個字元，不分大", u"個字元，", {u"個字元，", u"不分大"}},
      {u"大小寫）。密碼", u"大小寫）", {u"大小", u"寫）。", u"密碼"}},
      {u"儲存。密碼", u"儲存。", {u"儲存。", u"密碼"}},
      {u"0\r\n\n\n1\n", u"00", {u"0", u"", u"", u"1"}},
      {u"01\n2", u"", {u"0", u"1", u"2"}},
      {u"\xFFF0"
       u"0" +
           kRedEscape + u"12",
       u"000",
       {u"\xFFF0"
        u"0" +
        kRedEscape + u"12"}},
      {u"01" + kRedEscape + u"23\x1B{p 1#", u"000", {u"01", kRedEscape + u"23\x1B{p 1#"}},
  };
  for (const auto& [text, fitting, lines] : cases) {
    EXPECT_EQ(WrapTextToWidth(text, kFont, Width(fitting)), lines) << testing::PrintToString(text);
  }
}

// Text from an update server may hold words longer than the room that an indent leaves.
TEST_F(TextTest, LinesThatGoOnAfterABlankAreIndentedWithinTheWidth) {
  // After the indent 8 digits would fit, and the break comes one earlier, at 7. The other 5
  // continue a broken word, not a line after a blank, so they get no indent.
  EXPECT_EQ(WrapTextToWidth(u"0 000000000000", kFont, Width(u"    00000000"), 4),
            (TextLines{u"0", u"    0000000", u"00000"}));
  const std::u16string text = u"000 0 00000 00 0000000000000 0 00";
  for (const size_t indent : {1, 3, 12}) {
    // Covers widths smaller than the indent itself, where the indent has to give way to the text.
    for (int cells = 1; cells < 12; ++cells) {
      const int width = Width(std::u16string(cells, u'0'));
      std::u16string joined;
      for (const std::u16string& line : WrapTextToWidth(text, kFont, width, indent)) {
        const size_t start = line.find_first_not_of(u' ');
        if (start == line.npos) continue;
        // A line may be too wide only if it holds a single character, as something has to be
        // placed on each line.
        EXPECT_TRUE(Width(line) <= width || line.size() - start == 1)
            << testing::PrintToString(line);
        // Blanks may vanish at breaks or appear as indent, so they are left out on both sides.
        // What remains shows that no character was lost or repeated.
        joined += line.substr(start);
        std::erase(joined, u' ');
      }
      std::u16string without_blanks = text;
      std::erase(without_blanks, u' ');
      EXPECT_EQ(joined, without_blanks);
    }
  }
}

TEST_F(TextTest, EllipsisKeepsFourFewerThanFit) {
  EXPECT_EQ(CutWithEllipsis(u"0123456", kFont, Width(u"0000000")), u"0123456");
  // One pixel short, six characters would fit; four fewer leaves "01" before the dots.
  EXPECT_EQ(CutWithEllipsis(u"0123456", kFont, Width(u"0000000") - 1), u"01...");
  // A negative width still yields the dots alone.
  EXPECT_EQ(CutWithEllipsis(u"0", kFont, -3), u"...");
}

// The widest text decides, and the font is the largest that fits: one pixel more would not.
TEST_F(TextTest, FittedFontIsTheLargestAtWhichTheWidestTextFits) {
  // The widest label stands in the middle, so looking at just the first or the last one would give
  // a wrong size.
  const std::u16string labels[] = {u"Exit", u"Übernehmen", u"Verwerfen"};
  const int room = Width(u"Übernehmen") * 3 / 4;
  const FontSize fitted = FitFontToWidth(labels, kFont, room);
  EXPECT_LT(fitted.width, kFont.width);
  EXPECT_EQ(fitted.width, fitted.height);
  EXPECT_LE(GetTextWidth(u"Übernehmen", fitted), room);
  EXPECT_GT(GetTextWidth(u"Übernehmen", {fitted.width + 1, fitted.height + 1}), room);
  // Text with room to spare keeps the given font and is not enlarged. Without any room the size
  // stops at 1 x 1.
  EXPECT_EQ(FitFontToWidth(u"Exit", kFont, room), kFont);
  EXPECT_EQ(FitFontToWidth(u"Exit", kFont, 0), (FontSize{1, 1}));
}

TEST_F(TextTest, BlockAlignsItsLines) {
  const TextImage line = RenderTextToImage(u"H", kFont, kWhite);
  // The image is cut to its ink, while a block puts the baseline at the font's height within the
  // line; the difference to the ascent moves the ink to where the block draws it.
  const Rect ink = InkOf(line.image).Moved({0, kFont.height - line.ascent});
  const int spare = 101 - line.width();
  // A line is 22 high, so a box of 50 has 28 rows to spare: 0 at the top, 14 when centred, 28 at
  // the bottom. Top wins over bottom and centre over right when both are given, and the left
  // margin is 2 pixels.
  const std::pair<uint32_t, Point> cases[] = {{0, {0, 14}},
                                              {kLeftMargin | kTop | kBottom, {2, 0}},
                                              {kRight | kBottom, {spare, 28}},
                                              {kCentre | kRight, {spare / 2, 14}}};
  for (const auto& [flags, offset] : cases) {
    EXPECT_EQ(InkOf(*RenderTextBlock({101, 50}, u"H", {.font = kFont, .flags = flags})),
              ink.Moved(offset));
    // A new context gives a black screen, so ink of the previous case cannot count.
    Start({1024, 768});
    AddTextLayer({7, 9, 101, 50}, u"H", {.font = kFont, .flags = flags});
    Compose();
    EXPECT_EQ(BoundsOfAllBut(Screen().shown, kBlack), ink.Moved(offset + Point{7, 9}));
  }
  // An empty size means that the block takes its measures from the text.
  EXPECT_EQ(RenderTextBlock(Size{}, u"H", {kFont})->size(), (Size{line.width(), 22}));

  const TextStyle wrapped{.font = kFont, .flags = kWrap};
  // A height of 0 grows to the three lines, 3 * 22 = 66. The next block has 43 rows, one short of
  // two lines, and shows the first line alone.
  EXPECT_EQ(RenderTextBlock({50, 0}, u"H\nH\nH", wrapped)->height(), 66);
  EXPECT_EQ(InkOf(*RenderTextBlock({50, 43}, u"H\nH\nH", wrapped)), ink);

  // Narrower than the text, so the blended ink has to stop at the picture's right edge.
  Image picture = Filled({8, 22}, 0x000098);
  RenderTextBlock(picture, u"HHH", {.font = kFont, .flags = kBlend});
  EXPECT_EQ(BoundsOfAllBut(picture, 0x000098), ink.Intersect(picture.bounds()));
}

TEST_F(TextTest, EveryBoxKindFillsTheCallersPictureBehindBlendedText) {
  const Rect ink = InkOf(Rendered(u"H"));
  for (const uint32_t kind : {kBox, kRoundedBox, kTopRoundedBox, kBottomRoundedBox}) {
    Image picture = Filled({40, 22}, kBlack);
    // The background has no red, so any red pixel belongs to the white text, and its bounds can be
    // compared with the ink.
    RenderTextBlock(picture, u"H", {.font = kFont, .background = 0x000098, .flags = kind});
    // No black may remain, not even in the corners of the rounded kinds.
    EXPECT_EQ(BoundsOfColor(picture, kBlack), Rect{}) << kind;
    EXPECT_EQ(At(picture, 0, 0), 0x000098u) << kind;
    EXPECT_EQ(At(picture, 39, 21), 0x000098u) << kind;
    EXPECT_EQ(BoundsOf(picture, RedOf).size(), ink.size()) << kind;
  }
  // Over the key colour there is no box, and the text is copied in as it was rendered.
  Image picture = Filled({40, 22}, kBlack);
  RenderTextBlock(picture, u"H", {.font = kFont, .flags = kRoundedBox});
  EXPECT_EQ(At(picture, 0, 0), kBlack);
  EXPECT_EQ(At(picture, 39, 21), kBlack);
}

TEST_F(TextTest, BackgroundWithoutABoxIsFilledAndBlended) {
  AddTextLayer({10, 10, 60, 22}, u"o", {kFont, kWhite, 0x000098});
  Compose();
  EXPECT_EQ(BoundsOfAllBut(Screen().shown, kBlack), (Rect{10, 10, 60, 22}));
  const Rect ink = BoundsOf(Screen().shown, RedOf);
  EXPECT_EQ(ink.size(), InkOf(Rendered(u"o")).size());
  // The hole in the 'o' shows the background, so the text was blended over it and not copied in
  // with its own empty pixels.
  EXPECT_EQ(Shown(ink.x + ink.width / 2, ink.y + ink.height / 2), 0x000098u);
}

TEST_F(TextTest, SplitsAtEscapes) {
  const std::u16string text =
      u"a  " + kRedEscape + u"\x1B{x7;8#b\xFFF1\x1B[;34;40mc\x1B[31m\x1B{p20#d\x1B{p9";
  using Run = std::tuple<std::u16string, Color, std::optional<int>>;
  std::vector<Run> runs;
  // "b" keeps the red across the escape that opens with {x, which leaves no trace in the result.
  // "d" is back in the base colour 7, and its position 20 becomes x = 40. The last escape lacks
  // its '#' and stays as text.
  const auto segments = SplitColorSegments(text, kFont, 7);
  for (const TextSegment& run : *segments) runs.emplace_back(run.text, run.color, run.x);
  EXPECT_EQ(
      runs,
      (std::vector<Run>{
          {u"a  ", 7, {}}, {u"b", kBrightRed, {}}, {u"c", 0x1010FF, {}}, {u"d\x1B{p9", 7, 40}}));
  EXPECT_EQ(StripColorEscapes(text), u"a  bcd\x1B{p9");
  // Blanks before the first escape are dropped here, and text that opens with an escape has an
  // empty first segment.
  EXPECT_EQ(GetFirstTextSegment(text), u"a");
  EXPECT_EQ(GetFirstTextSegment(kRedEscape), u"");
  EXPECT_FALSE(SplitColorSegments(u"\xFFF0plain", kFont, 7));
}

TEST_F(TextTest, FormattedTextBecomesALayerASegment) {
  // The second digit starts one digit further right and gets the rest of the width, 90 - digit.
  // Position 20 puts a layer at x = 40, with 55 pixels left up to the box's right edge at 95.
  // Position 48 would lie at 96, past that edge, and the huge one is dropped as well. A width of 0
  // makes each layer as wide as its ink.
  const int digit = Width(u"0");
  const int ink = Rendered(u"0").width();
  const struct {
    std::u16string text;
    int width;
    uint32_t flags;
    Rects layers;
  } cases[] = {
      {u"0" + kRedEscape + u"0\n0",
       90,
       0,
       {{5, 0, 90, 28}, {5 + digit, 0, 90 - digit, 28}, {5, 22, 90, 28}}},
      {kRedEscape + u"0\n0", 90, kEllipsis, {{5, 0, 90, 28}}},
      {u"0" + kRedEscape + u"0", 0, 0, {{5, 0, ink, 28}, {5 + digit, 0, ink, 28}}},
      {u"\x1B{p20#0\x1B{p48#0\x1B{p4000000000#0", 90, 0, {{40, 0, 55, 28}}},
      {kRedEscape, 90, 0, {}},
      {u"\xFFF1"
       u"0",
       90,
       0,
       {{5, 0, 90, 99}}},
  };
  for (const auto& [text, width, flags, layers] : cases) {
    DrawFormattedText({5, 0, width, 99}, text, {kFont, kWhite, kBlack, flags});
    EXPECT_EQ(LayerRects(), layers) << testing::PrintToString(text);
    // Empties the list of these one-shot layers, so the next case sees just its own.
    Compose();
  }
}

TEST_F(TextTest, ColourOfALineListEndsWithItsLine) {
  constexpr FontSize kLarge{40, 40};
  DrawFormattedText({0, 0, 99, 0}, TextLines{u"H", u"", u"", kRedEscape + u"H", u"H"}, {kLarge});
  Compose();
  EXPECT_EQ(BoundsOfColor(Screen().shown, kBrightRed).bottom(), 3 * 46 + 40);
  EXPECT_EQ(BoundsOfColor(Screen().shown, kWhite).bottom(), 4 * 46 + 40);
}

TEST_F(TextTest, TextInBoxShowsTheControlsState) {
  DrawTextInBox({0, 0, 200, 28}, u"a\x1B{p50#b", kFont, false, true);
  Compose();
  // Position 50 becomes x = 100. The box is drawn 2 pixels wider than asked, up to 202, so 102
  // columns remain.
  EXPECT_EQ(BoundsOfColor(Screen().shown, 0x3C3C3C), (Rect{100, 0, 102, 28}));
  // Ninety letters are far wider than the box, and the layer must keep its size all the same.
  DrawTextInBox({0, 0, 200, 28}, std::u16string(90, u'W'), kFont, true, false);
  EXPECT_EQ(BoundsOfColor(TopImage(), kFocusedTextBackground), (Rect{0, 0, 202, 28}));
}

TEST_F(TextTest, CaretAndClicksAgree) {
  const std::u16string text = u"Wil0";
  // Entry i is the width of the first i characters, so there is one entry more than there are
  // characters, and the caret may stand behind the last.
  const std::vector<int> offsets = MeasureChars(text, kFont);
  for (size_t caret = 0; caret <= text.size(); ++caret) {
    DrawEditField({0, 0, 99, 28}, text, {kFont, true, true, caret});
    const Rect line = BoundsOfColor(TopImage(), 0x070603);
    EXPECT_EQ(line, (Rect{8 + offsets[caret], 7, 1, 14}));
    // Clicking where the caret was drawn must give back the same index; the text starts 8 pixels
    // inside the field.
    EXPECT_EQ(CharIndexAtX(text, kFont, 8, line.x), caret);
  }
  // Up to the middle of a character a click selects the place before it, and one pixel further the
  // place after it. Left of the text the result is the end, not the start.
  EXPECT_EQ(CharIndexAtX(text, kFont, 8, 8 + offsets[1] / 2), 0u);
  EXPECT_EQ(CharIndexAtX(text, kFont, 8, 9 + offsets[1] / 2), 1u);
  EXPECT_EQ(CharIndexAtX(text, kFont, 8, 7), text.size());
}

TEST_F(TextTest, EditFieldIsPlainWithoutItsPictureAndClipsLongText) {
  // Without its picture the field falls back to the plain drawing, even though image_style is set
  // below. The caret of 99 lies far behind the end of the text.
  core_.volume().RemoveFile(Layout().edit_field_image);
  DrawEditField({0, 0, 50, 28}, u"much too long a text", {kFont, true, false, 99, true});
  // Of the last two columns, 48 and 49, just the first carries the frame. The background ends at
  // 48, so the long text has not run over it.
  EXPECT_EQ(BoundsOfColor(TopImage().surface().Crop({48, 0, 2, 28}), 0xFFD800),
            (Rect{0, 1, 1, 26}));
  EXPECT_EQ(BoundsOfColor(TopImage(), kFocusedTextBackground).right(), 48);
}

// Shown, marked when the focus comes, or typed over: the value keeps its columns on the picture.
TEST_F(TextTest, EditFieldOnItsPictureKeepsItsTextInPlace) {
  // Puts a picture into the cache under the field's file name, so the test does not need an image
  // file.
  Screen().image_cache.push_back(std::make_unique<ScreenContext::CachedFile>(
      Layout().edit_field_image, Filled({120, 40}, 0x202020)));
  constexpr uint8_t kRed = 12;
  const Size text = Rendered(u"12").size();
  const int left = (120 - GetTextWidth(u"12", kFont)) / 2;
  const struct {
    bool editing, focused;
  } states[] = {{true, false}, {false, true}, {true, true}};
  std::optional<Rect> first_ink;
  for (const auto& [editing, focused] : states) {
    SCOPED_TRACE(editing + 2 * focused);
    // The 9 x 9 size is not used: the layer takes its position from the rectangle and its measures
    // from the picture.
    DrawEditField({3, 4, 9, 9}, u"12",
                  {.font = kFont,
                   .focused = focused,
                   .editing = editing,
                   .caret = 0,
                   .image_style = true,
                   .attribute = kRed});
    EXPECT_EQ(LayerRects().back(), (Rect{3, 4, 120, 40}));
    const Rect ink = BoundsOfColor(TopImage(), kTextPalette[kRed]);
    if (!first_ink) first_ink = ink;
    // Typing and focus may change what surrounds the text, but its ink must not shift by a pixel
    // between the states.
    EXPECT_EQ(ink, *first_ink);
    EXPECT_LE(std::abs(ink.x + ink.width / 2 - 60), 2);
    const Rect marked = BoundsOfColor(TopImage(), kFocusedTextBackground);
    // Editing wins over focus: the third state has both and shows no marking. Otherwise the
    // marking reaches 2 pixels beyond the text on each side.
    if (editing) {
      EXPECT_TRUE(marked.empty());
    } else {
      EXPECT_EQ(marked,
                (Rect{left - 2, (40 - text.height) / 2 - 2, text.width + 4, text.height + 4}));
    }
  }
  // With no text the caret stands where centred text would begin, at 120 / 2 = 60, and vertically
  // at (40 - 14) / 2 = 13.
  DrawEditField({}, u"", {.font = kFont, .editing = true, .caret = 0, .image_style = true});
  EXPECT_EQ(BoundsOfColor(TopImage(), kFocusedTextColor), (Rect{60, 13, 1, 14}));
}

}  // namespace
}  // namespace parlen
