/*
 * Two constant tables place the parts of the fan screen, and PickFanLayout chooses one by canvas
 * size. Nothing is scaled at run time: each table holds finished pixel positions, font sizes and
 * the marker images that go with them. FanLayout::geometry() derives the graph's origin from these
 * numbers, so a change to `graph`, `plot` or `y_label_width` also moves the curve's points and
 * their limits.
 */
#include "board/fan_curve/fan_layout.h"

#include "resources/file_guids.h"

namespace parlen::fan_curve {
namespace {

// Keep the plot's sides multiples of 100, because the scale is a whole division: 500 x 300 gives 5
// pixels a degree and 3 a percent. The origin comes out at x = 207 + 50 + 2 = 259 and y = 260 +
// 300 + 2 - 1 = 561.
constexpr FanLayout kSmall{
    .canvas = {1024, 768},
    .markers = {{files::kFanPoint1Small, files::kFanPoint2Small, files::kFanPoint3Small,
                 files::kFanPoint4Small, files::kFanPoint5Small},
                {files::kFanPoint1MovedSmall, files::kFanPoint2MovedSmall,
                 files::kFanPoint3MovedSmall, files::kFanPoint4MovedSmall,
                 files::kFanPoint5MovedSmall},
                {files::kFanPoint1HotSmall, files::kFanPoint2HotSmall, files::kFanPoint3HotSmall,
                 files::kFanPoint4HotSmall, files::kFanPoint5HotSmall}},
    .marker = {20, 20},
    .graph = {207, 260},
    .plot = {500, 300},
    .plot_margin = 2,
    .y_label_width = 50,
    .x_label_height = 50,
    .tab_spacing = 60,
    .tab_pad = {10, 10},
    .tab_margin = 15,
    .tab_top = 250,
    .tab_font = {18, 18},
    .monitor_y = 215,
    .monitor_gap = 10,
    .mode_y = 130,
    .mode_height = 55,
    .mode_gap = 0,
    .mode_text_pad = 10,
    .mode_separator_width = 2,
    .mode_glow_inset = 3,
    .help = {810, 260, 200, 300},
    .help_font = {16, 16},
    .action = {690, 685},
    .axis_font = {14, 14},
    .card_panel_y = 595,
    .card_font = {14, 14},
    .divider = {200, 150, 7, 480},
    .mode_font_small = {21, 21},
    .mode_font_large = {23, 23},
    .tab_column = {0, 150, 200, 480},
    .tab_column_gradient = 10,
};

// The graph starts where the divider ends, 360 + 7 = 367, and the divider where the tab column
// ends, so these three move together.
constexpr FanLayout kLarge{
    .canvas = {1920, 1080},
    .markers = {{files::kFanPoint1Large, files::kFanPoint2Large, files::kFanPoint3Large,
                 files::kFanPoint4Large, files::kFanPoint5Large},
                {files::kFanPoint1MovedLarge, files::kFanPoint2MovedLarge,
                 files::kFanPoint3MovedLarge, files::kFanPoint4MovedLarge,
                 files::kFanPoint5MovedLarge},
                {files::kFanPoint1HotLarge, files::kFanPoint2HotLarge, files::kFanPoint3HotLarge,
                 files::kFanPoint4HotLarge, files::kFanPoint5HotLarge}},
    .marker = {32, 32},
    .graph = {367, 360},
    .plot = {900, 400},
    .plot_margin = 2,
    .y_label_width = 80,
    .x_label_height = 80,
    .tab_spacing = 100,
    .tab_pad = {60, 15},
    .tab_margin = 15,
    .tab_top = 310,
    .tab_font = {28, 28},
    .monitor_y = 301,
    .monitor_gap = 30,
    .mode_y = 170,
    .mode_height = 80,
    .mode_gap = 0,
    .mode_text_pad = 60,
    .mode_separator_width = 4,
    .mode_glow_inset = 6,
    .help = {1460, 360, 400, 420},
    .help_font = {24, 24},
    .action = {1242, 950},
    .axis_font = {26, 26},
    .card_panel_y = 830,
    .card_font = {22, 22},
    .divider = {360, 210, 7, 780},
    .mode_font_small = {36, 36},
    .mode_font_large = {38, 38},
    .tab_column = {0, 210, 360, 780},
    .tab_column_gradient = 50,
};

}  // namespace

const FanLayout& PickFanLayout(Size canvas) {
  const bool large = canvas.width == 1920 && (canvas.height == 1080 || canvas.height == 1200);
  // Both tables have static storage, so the screen can keep the reference it is given.
  return large ? kLarge : kSmall;
}

}  // namespace parlen::fan_curve
