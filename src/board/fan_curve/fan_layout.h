// Where the fan-curve screen puts its parts, for 1024 x 768 (and every other size) and for the
// 1920-wide screens.
#pragma once

#include <array>

#include "board/fan_curve/fan_limits.h"
#include "graphics/geometry.h"
#include "uefi/types.h"

namespace parlen::fan_curve {

struct MarkerFiles {
  std::array<EFI_GUID, kPointCount> normal;
  std::array<EFI_GUID, kPointCount> moved;
  std::array<EFI_GUID, kPointCount> chosen;
};

struct FanLayout {
  Size canvas;
  MarkerFiles markers;
  Size marker;
  Point graph;  // The graph block with its labels.
  Size plot;
  int plot_margin;
  int y_label_width;
  int x_label_height;
  int tab_spacing;
  Size tab_pad;
  int tab_margin;
  int tab_top;
  FontSize tab_font;
  int monitor_y;
  int monitor_gap;
  int mode_y;
  int mode_height;
  int mode_gap;
  int mode_text_pad;
  int mode_separator_width;
  int mode_glow_inset;
  Rect help;
  FontSize help_font;
  Point action;
  FontSize axis_font;
  int card_panel_y;
  FontSize card_font;
  Rect divider;
  FontSize mode_font_small;
  FontSize mode_font_large;
  Rect tab_column;
  int tab_column_gradient;  // Rows over which the column's gradient runs.

  Point origin() const {
    return {graph.x + y_label_width + plot_margin, graph.y + plot.height + plot_margin - 1};
  }
  GraphGeometry geometry() const { return {origin(), plot, plot_margin, marker}; }
};

// The layout of a canvas: the 1920-wide one for 1920 x 1080 and 1920 x 1200, else the small one.
const FanLayout& PickFanLayout(Size canvas);

}  // namespace parlen::fan_curve
