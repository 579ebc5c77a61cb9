/*
 * Draws lines of text on the host display with the program's own font renderer, then checks that
 * the text search finds them again from pixels alone. The fonts must be loaded before anything is
 * drawn. Sizes and colours differ from line to line, so a match cannot depend on one style.
 */
#include "tests/support/screen_text.h"

#include <gtest/gtest.h>

#include "graphics/text/font.h"
#include "graphics/text/text_image.h"

namespace parlen::test {
namespace {

void Draw(host::Display& display, Point at, std::u16string_view text, int size, Color background,
          Color color) {
  TextImage line = RenderTextOverColor(text, {size, size}, background, color);
  display.Paint(at.x, at.y, line.width(), line.height(), line.image.surface().pixels());
}

TEST(ScreenText, FindsExactlyWhatIsShown) {
  host::Core core;
  ASSERT_EQ(LoadFonts(), EFI_SUCCESS);
  host::Display& display = core.display();
  Draw(display, {40, 100}, u"Boot Option #1 [Enabled]", 16, 0x202830, 0xE0E0E0);
  Draw(display, {500, 300}, u"Save changes?", 26, 0xF0F0F0, 0x803030);
  Draw(display, {40, 500}, u"Enabled", 14, 0x202830, 0x606060);

  for (const char16_t* text : {u"Boot Option #1", u"Option", u"Save changes?"}) {
    EXPECT_TRUE(Shows(display, text));
  }
  // Near misses: one other digit, a word never drawn, another case, and empty text, which never
  // counts as shown.
  for (const char16_t* text : {u"Boot Option #7", u"Disabled", u"save changes", u""}) {
    EXPECT_FALSE(Shows(display, text));
  }
  // Found once inside the brackets at size 16 and once alone at size 14.
  EXPECT_EQ(FindText(display, u"Enabled").size(), 2u);
  EXPECT_EQ(FindText(display, u"Save changes?").at(0).origin(), (Point{500, 300}));
}

}  // namespace
}  // namespace parlen::test
