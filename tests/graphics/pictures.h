// Making small pictures, and reading them back as text.
#pragma once

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "graphics/surface.h"

namespace parlen {

// GoogleTest finds this by the argument's namespace and uses it to print rectangles in failure
// messages.
inline void PrintTo(const Rect& rect, std::ostream* out) {
  *out << rect.width << " x " << rect.height << " at " << rect.x << ", " << rect.y;
}

inline Image Filled(Size size, Color color) { return *Image::Allocate(size, color); }

// The same size and seed give the same picture. All four bytes are random, the top one included.
inline Image Noise(Size size, unsigned seed) {
  Image image = Filled(size, 0);
  std::mt19937 random(seed);
  for (int y = 0; y < size.height; ++y) {
    for (Color& pixel : image.surface().Row(y)) pixel = random();
  }
  return image;
}

inline Color At(ConstSurface surface, int x, int y) { return surface.Row(y)[x]; }

// Goes row by row, so it also works for a crop, whose rows do not lie next to each other.
inline std::vector<Color> PixelsOf(ConstSurface surface) {
  std::vector<Color> pixels;
  for (int y = 0; y < surface.height(); ++y) {
    pixels.insert(pixels.end(), surface.Row(y).begin(), surface.Row(y).end());
  }
  return pixels;
}

// The smallest rectangle around the pixels that `wanted` picks.
Rect BoundsOf(ConstSurface surface, auto wanted) {
  // Starts with an inside-out rectangle that the first hit corrects. Right and bottom lie one past
  // the last hit, so a single pixel at 3, 2 gives 1 x 1 there, and right stays 0 only without a
  // hit.
  int left = surface.width(), top = surface.height(), right = 0, bottom = 0;
  for (int y = 0; y < surface.height(); ++y) {
    for (int x = 0; x < surface.width(); ++x) {
      if (!wanted(At(surface, x, y))) continue;
      left = std::min(left, x), top = std::min(top, y);
      right = std::max(right, x + 1), bottom = y + 1;
    }
  }
  return right == 0 ? Rect{} : Rect{left, top, right - left, bottom - top};
}

inline Rect BoundsOfColor(ConstSurface surface, Color color) {
  return BoundsOf(surface, [color](Color pixel) { return !ColorDiffers(pixel, color); });
}

inline Rect BoundsOfAllBut(ConstSurface surface, Color color) {
  return BoundsOf(surface, [color](Color pixel) { return ColorDiffers(pixel, color); });
}

// A character a pixel: the key colour is '.', a colour below 128 is that character, the rest '?'.
using Art = std::vector<std::string>;
inline Art ArtOf(ConstSurface surface) {
  Art art(surface.height());
  for (int y = 0; y < surface.height(); ++y) {
    for (const Color pixel : surface.Row(y)) {
      // Compares the whole value, top byte included. Colour 65 becomes 'A'; colour 46 is itself a
      // '.', so it can't be told from the key colour.
      art[y] += pixel == kKeyColor ? '.' : pixel < 128 ? static_cast<char>(pixel) : '?';
    }
  }
  return art;
}

}  // namespace parlen
