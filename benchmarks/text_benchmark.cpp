// Drawing a page's labels once more, up to the compose, over rendering their glyphs with FreeType.
#include "benchmarks/benchmark.h"
#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "graphics/text/formatted_text.h"
#include "host/core.h"
#include "platform/display.h"
#include "tests/support/reference_font.h"
#include "virtual_board/chipset.h"

// Draws 40 labels in two columns and composes the screen, against loading each of their characters
// through a FreeType reference at the same font size. The chipset, the display, the screen context
// and the fonts are set up in that order before the first label.
int main() {
  using namespace parlen;
  constexpr int kLabelCount = 40;
  constexpr std::u16string_view kLabels[] = {
      u"Boot Option Priorities", u"Restore on AC Power Loss",   u"Legacy USB Support",
      u"Administrator Password", u"Onboard Network Controller", u"Setup Prompt Timeout",
      u"Save Changes and Exit",  u"Primary Graphics Adapter"};

  host::Core core;
  virtual_board::InstallChipset();
  LocateGop();
  if (Failed(CreateScreenContext()) || Failed(LoadFonts())) return 1;
  const FontSize font = Screen().font;
  ReferenceFont reference(BuiltFace(0), font);

  const double ratio = benchmark::Ratio(
      [&] {
        for (int i = 0; i < kLabelCount; ++i) {
          // Even labels go left and odd ones 500 pixels to the right, two to a row: label 5 stands
          // at x = 500, two row heights down.
          const Rect place{i % 2 * 500, i / 2 * Layout().row_height, Layout().submenu_item_width,
                           Layout().row_height};
          // Eight texts for 40 labels, so each is drawn five times. The yardstick walks the same
          // sequence.
          DrawTextInBox(place, kLabels[i % std::size(kLabels)], font, false, false);
        }
        ComposeScreen();
      },
      [&] {
        for (int i = 0; i < kLabelCount; ++i) {
          for (const char16_t character : kLabels[i % std::size(kLabels)])
            reference.Load(character);
        }
      });
  benchmark::Report("text", ratio, 0.25, "drawing 40 labels again, over FreeType's rendering");
}
