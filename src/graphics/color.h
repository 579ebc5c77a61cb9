// Colours and the arithmetic on single pixels.
#pragma once

#include <cstdint>

namespace parlen {

// 0xAARRGGBB, which in memory is a Blt pixel. The top byte means something only in images with
// per-pixel alpha, and drawing leaves it alone.
using Color = uint32_t;

inline constexpr Color kColorMask = 0x00FFFFFF;
inline constexpr Color kBlack = 0x000000;
inline constexpr Color kWhite = 0xFFFFFF;
// Stands for "transparent" in images without per-pixel alpha.
inline constexpr Color kKeyColor = 0xFEFEFE;
inline constexpr uint8_t kOpaque = 255;

// The colours of the sixteen text attributes.
inline constexpr Color kTextPalette[16] = {
    0x000000, 0x000098, 0x009800, 0x009898, 0x980000, 0x980098, 0x804000, 0x989898,
    0x101010, 0x1010FF, 0x10FF10, 0xE0FFFF, 0xFF1010, 0xFF10F0, 0xFFFF10, 0xFFFFFF};

constexpr int AlphaOf(Color color) { return color >> 24; }
constexpr int RedOf(Color color) { return (color >> 16) & 0xFF; }
constexpr int GreenOf(Color color) { return (color >> 8) & 0xFF; }
constexpr int BlueOf(Color color) { return color & 0xFF; }

constexpr Color Rgb(int red, int green, int blue) { return red << 16 | green << 8 | blue; }
constexpr Color WithAlpha(Color color, int alpha) {
  return (color & kColorMask) | static_cast<Color>(alpha) << 24;
}

// The colour whose every channel is `combine` of that channel of `a` and `b`.
constexpr Color CombineChannels(Color a, Color b, auto combine) {
  return Rgb(combine(RedOf(a), RedOf(b)), combine(GreenOf(a), GreenOf(b)),
             combine(BlueOf(a), BlueOf(b)));
}

// Gives `pixel` a new colour and keeps its alpha.
constexpr void Paint(Color& pixel, Color color) { pixel = WithAlpha(color, AlphaOf(pixel)); }

constexpr bool ColorDiffers(Color a, Color b) { return ((a ^ b) & kColorMask) != 0; }

constexpr Color AlphaBlendPixel(Color source, Color destination, int alpha) {
  return CombineChannels(source, destination, [alpha](int over, int under) {
    return (alpha * over + (kOpaque - alpha) * under) / kOpaque;
  });
}

// Goes `weight` / 255 of the way from `from` to `to`. Which is the darker end is decided once for
// all channels, by luma, so mixing two hues tints the result.
constexpr Color MixByLuma(Color from, Color to, int weight) {
  const auto luma = [](Color c) { return 299 * RedOf(c) + 587 * GreenOf(c) + 114 * BlueOf(c); };
  const int rise = luma(from) < luma(to) ? weight : kOpaque - weight;
  return CombineChannels(from, to, [rise](int a, int b) {
    return a < b ? a + rise * (b - a) / kOpaque : b + rise * (a - b) / kOpaque;
  });
}

constexpr Color MixColorsHalf(Color a, Color b) { return MixByLuma(a, b, kOpaque / 2); }

}  // namespace parlen
