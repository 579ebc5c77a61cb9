#include "tests/support/screen_text.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/text/text_image.h"

namespace parlen::test {
namespace {

constexpr int kSmallestFont = 10;
constexpr int kLargestFont = 40;
constexpr int kOpaque = 255;
// In brightness, which goes from 0 to 255. Less than this could not be read.
constexpr int kLeastContrast = 24;
// How far a pixel may be from what the text would make it, as a part of the contrast.
constexpr double kTolerance = 0.3;

// A brightness for each pixel of the screen, or a coverage for each pixel of a text.
struct Plane {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> values;
};

Plane BrightnessOf(const host::Display& display) {
  const auto [width, height] = display.resolution();
  Plane plane{int(width), int(height), std::vector<uint8_t>(width * height)};
  std::ranges::transform(display.Pixels(), plane.values.begin(), [](uint32_t color) {
    const uint8_t red = color >> 16, green = color >> 8, blue = color;
    return (3 * red + 4 * green + blue) / 8;
  });
  return plane;
}

Plane CoverageOf(const TextImage& rendered) {
  Plane plane{rendered.width(), rendered.height(), {}};
  for (int y = 0; y < plane.height; ++y) {
    for (const Color pixel : rendered.image.surface().Row(y))
      plane.values.push_back(AlphaOf(pixel));
  }
  return plane;
}

// The indexes of the pixels that differ clearly from their right neighbour.
std::vector<int> EdgesOf(const Plane& plane, int least_step) {
  std::vector<int> edges;
  const uint8_t* values = plane.values.data();
  for (int i = 0, last = int(plane.values.size()) - 1; i < last; ++i) {
    if (std::abs(values[i] - values[i + 1]) >= least_step && (i + 1) % plane.width != 0) {
      edges.push_back(i);
    }
  }
  return edges;
}

class TextFinder {
 public:
  TextFinder(const Plane& screen, Plane text) : screen_(screen), text_(std::move(text)) {
    for (const int edge : EdgesOf(text_, kOpaque / 2)) {
      edges_.push_back({edge / text_.width * screen.width + edge % text_.width,
                        text_.values[edge] > text_.values[edge + 1] ? 1 : -1});
    }
  }

  // Only where the screen has an edge can the text's first edge be.
  void Search(const std::vector<int>& screen_edges, std::vector<Rect>& found) const {
    if (edges_.empty()) return;
    for (const int screen_edge : screen_edges) {
      const int start = screen_edge - edges_[0].offset;
      const Rect place{start % screen_.width, start / screen_.width, text_.width, text_.height};
      if (start < 0 || place.right() > screen_.width || place.bottom() > screen_.height) continue;
      const uint8_t* pixels = screen_.values.data() + start;
      if (EdgesAgree(pixels) && PixelsAgree(pixels)) found.push_back(place);
    }
  }

 private:
  struct Edge {
    int offset;
    int direction;
  };

  // A quick way to turn most places down. Some edges may be lost where a gradient comes close to
  // the text's colour.
  bool EdgesAgree(const uint8_t* pixels) const {
    const auto step = [pixels](Edge edge) {
      return (pixels[edge.offset] - pixels[edge.offset + 1]) * edge.direction;
    };
    const int polarity = step(edges_[0]) > 0 ? 1 : -1;
    int seen = 0, lost = 0;
    for (const Edge edge : edges_) {
      lost += step(edge) * polarity <= 0;
      if (lost * 3 > ++seen) return false;
    }
    return true;
  }

  // The outer columns are left out, since the neighbouring letters of a longer text reach into
  // them.
  void ForEachInRow(const uint8_t* pixels, int y, auto visit) const {
    for (int x = 1; x + 1 < text_.width; ++x) {
      visit(double(text_.values[y * text_.width + x]) / kOpaque, pixels[y * screen_.width + x]);
    }
  }

  // The least-squares estimate of a quantity, from values that are each a known share of it.
  struct Mean {
    void Add(double value, double share) {
      sum += value * share;
      weight += share * share;
    }
    double Get() const { return weight > 0 ? sum / weight : 0; }
    double sum = 0, weight = 0;
  };

  // Whether one text colour, over one background colour a row, explains every pixel.
  bool PixelsAgree(const uint8_t* pixels) const {
    std::vector<Mean> backgrounds(text_.height);
    Mean color;
    for (int y = 0; y < text_.height; ++y) {
      ForEachInRow(pixels, y, [&](double coverage, double brightness) {
        if (coverage == 0) backgrounds[y].Add(brightness, 1);
      });
      if (backgrounds[y].weight == 0) continue;
      ForEachInRow(pixels, y, [&](double coverage, double brightness) {
        color.Add(brightness - (1 - coverage) * backgrounds[y].Get(), coverage);
      });
    }
    Mean contrast;
    double worst = 0;
    for (int y = 0; y < text_.height; ++y) {
      if (backgrounds[y].weight == 0) continue;
      const double background = backgrounds[y].Get(), difference = color.Get() - background;
      contrast.Add(std::abs(difference), 1);
      ForEachInRow(pixels, y, [&](double coverage, double brightness) {
        worst = std::max(worst, std::abs(background + coverage * difference - brightness));
      });
    }
    return contrast.Get() >= kLeastContrast && worst <= kTolerance * contrast.Get();
  }

  const Plane& screen_;
  Plane text_;
  std::vector<Edge> edges_;
};

}  // namespace

std::vector<FoundText> FindSizedText(const host::Display& display, std::u16string_view text) {
  const Plane screen = BrightnessOf(display);
  const std::vector<int> edges = EdgesOf(screen, kLeastContrast / 2);
  std::vector<FoundText> found;
  for (int size = kSmallestFont; size <= kLargestFont; ++size) {
    const TextImage rendered = RenderTextToImage(text, {size, size}, kBlack);
    std::vector<Rect> places;
    TextFinder(screen, CoverageOf(rendered)).Search(edges, places);
    for (const Rect& place : places) found.push_back({place, size, place.y + rendered.ascent});
  }
  return found;
}

std::vector<Rect> FindText(const host::Display& display, std::u16string_view text) {
  std::vector<Rect> places;
  for (const FoundText& found : FindSizedText(display, text)) places.push_back(found.place);
  return places;
}

bool Shows(const host::Display& display, std::u16string_view text) {
  return !FindText(display, text).empty();
}

bool WaitForText(host::Machine& machine, std::u16string_view text, host::Duration limit) {
  constexpr host::Duration kGlance = std::chrono::milliseconds(250);
  for (; !Shows(machine, text); limit -= kGlance) {
    if (limit <= host::Duration::zero() || !machine.running()) return false;
    machine.RunFor(kGlance);
  }
  return true;
}

bool ClickText(host::Machine& machine, std::u16string_view text) {
  const std::vector<Rect> places = FindText(machine.display(), text);
  if (places.empty()) return false;
  // On its last row, so that the pointer, which hangs down from there, leaves it readable.
  machine.Click(places[0].x + places[0].width / 2, places[0].bottom() - 1);
  return true;
}

std::vector<uint32_t> SideBands(const host::Display& display, Rect rect, int band) {
  std::vector<uint32_t> pixels;
  for (int y = rect.y; y < rect.bottom(); ++y) {
    for (int x = 0; x < band; ++x) {
      pixels.push_back(display.Pixel(rect.x + x, y));
      pixels.push_back(display.Pixel(rect.right() - 1 - x, y));
    }
  }
  return pixels;
}

}  // namespace parlen::test
