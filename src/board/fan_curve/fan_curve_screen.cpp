#include "board/fan_curve/fan_curve_screen.h"

#include <algorithm>

#include "graphics/blend.h"
#include "graphics/box_styles.h"
#include "graphics/panels.h"
#include "graphics/pointer.h"
#include "graphics/screen.h"
#include "graphics/shapes.h"
#include "graphics/text/font.h"
#include "graphics/text/text_block.h"
#include "graphics/text/text_image.h"
#include "platform/browser_data.h"
#include "platform/hii_strings.h"
#include "platform/print.h"
#include "resources/string_ids.h"
#include "uefi/services.h"
#include "uefi/vendor/fan_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/modal_loop.h"

namespace parlen::fan_curve {
namespace {

constexpr Color kYellow = 0xFFF600;
constexpr Color kWhiteText = 0xFAFAFA;
constexpr Color kSavedCurve = 0xFAFAFA;
constexpr Color kWorkingCurve = 0x72FF00;
constexpr Color kPresetCurve = 0x5EC4FF;
constexpr Color kZoneOutline = 0x2BAAFF;
constexpr Color kCardText = 0xFFAE00;
constexpr Color kAxisText = 0xD0D0D0;
constexpr std::array<Color, kPointCount> kPointColors = {0x002AFF, 0xFFC600, 0x00FFFB, 0xA800FF,
                                                         0xFF0000};
constexpr int kCardLift = 14;

// The screen's modes in the order of their buttons.
constexpr std::array<FanMode, kModeCount> kModeOrder = {FanMode::kSilent, FanMode::kStandard,
                                                        FanMode::kPerformance, FanMode::kFullSpeed,
                                                        FanMode::kCustomize};
constexpr std::array<EFI_STRING_ID, kModeCount> kModeLabels = {
    strings::kFanModeCustomize, strings::kFanModeSilent, strings::kFanModeStandard,
    strings::kFanModePerformance, strings::kFanModeFullSpeed};

void BlendText(Surface surface, Point at, std::u16string_view text, FontSize font, Color color) {
  const TextImage rendered = RenderTextToImage(text, font, color);
  BlendRectToBuffer(surface, at, rendered.image);
}

// The monitor button that stands for a choice: M/B on the All Fans entry before one is made.
int MonitorButtonOf(FanMonitor monitor) {
  return monitor == FanMonitor::kNone ? 1 : static_cast<int>(monitor);
}

// The rings of a tab's or a monitor button's face. The outline lies inside the shadow rings, and
// the first highlight ring is as strong: with them the edge that a label keeps its padding from.
constexpr uint8_t kHighlights[] = {255, 150, 50, 10};
constexpr uint8_t kShadows[] = {180, 80, 30, 10};
constexpr int kFaceEdge = static_cast<int>(std::size(kShadows)) + 2;

// The row of a label's image on which its baseline lies.
int AscentOf(std::u16string_view text, FontSize font) {
  return RenderTextToImage(text, font, kBlack).ascent;
}

ButtonPalette TextPalette(Color normal, Color highlighted) {
  ButtonPalette palette{};
  palette.outer_border = palette.inner_border = palette.glyph = 0;
  palette.disabled_fill = palette.highlighted_fill = palette.pressed_fill = palette.normal_fill = 0;
  palette.normal_text = normal;
  palette.highlighted_text = highlighted;
  return palette;
}

}  // namespace

FanCurveScreen::FanCurveScreen(FanModel model, const FanLayout& layout)
    : model_(std::move(model)), layout_(layout), graph_(layout.geometry()) {
  mode_highlight_.fill(-1);
  monitor_highlight_.fill(-1);
  SetTitle(GetOwnString(strings::kFanScreenTitle));
  // Darker than the tools' usual body, so that the yellow labels stand out from it.
  SetColors(0x4A4008, 0x141302, 0);
  title_ = GetOwnString(strings::kFanScreenTitle);
  for (int i = 0; i < kEntryCount; ++i) names_[i] = GetOwnString(model_.entry(i).name);
  for (int i = 0; i < kModeCount; ++i) mode_texts_[i] = GetOwnString(kModeLabels[i]);
  monitor_texts_ = {GetOwnString(strings::kFanMonitorCpu), GetOwnString(strings::kFanMonitorBoard)};
}

// What the window's body shows there: the background of the screen's own layers.
Image FanCurveScreen::BodyUnder(Rect area) const {
  auto image = Image::Allocate(area.size(), kKeyColor);
  if (!image) return {};
  CopyRectFromBuffer(body_pixels(), area.origin() - rect().origin(), *image);
  return std::move(*image);
}

// The normal, highlighted and pressed faces of a tab or monitor button.
std::array<Image, 3> FanCurveScreen::PanelFaces(Rect area) const {
  static constexpr uint8_t kGlow[] = {230, 120, 50, 20, 10, 5};
  const std::array<PanelStyle, 3> styles = {{
      {.raised = true,
       .highlight_alphas = kHighlights,
       .shadow_alphas = kShadows,
       .outline = kYellow,
       .highlight = kYellow,
       .fill = kYellow,
       .shadow = kBlack},
      {.filled = true,
       .glowing = true,
       .highlight_alphas = kHighlights,
       .shadow_alphas = kShadows,
       .glow_alphas = kGlow,
       .outline = kWhiteText,
       .highlight = 0x7F7F7F,
       .fill = 0x7F7F7F,
       .shadow = kBlack,
       .glow = 0xFFC600},
      {.filled = true,
       .raised = true,
       .highlight_alphas = kHighlights,
       .shadow_alphas = kShadows,
       .outline = kYellow,
       .highlight = 0xFFC600,
       .fill = 0xFFC600,
       .shadow = kBlack},
  }};
  std::array<Image, 3> faces;
  for (size_t i = 0; i < faces.size(); ++i) {
    faces[i] = BodyUnder(area);
    DrawCompositePanel(faces[i], styles[i]);
  }
  return faces;
}

EFI_STATUS FanCurveScreen::BuildStaticParts() {
  BuildAxes();
  BuildFrame();
  const Rect plot{graph_.origin.x, layout_.graph.y + layout_.plot_margin, layout_.plot.width,
                  layout_.plot.height};
  if (const EFI_STATUS status = CreateLayerAt(graph_layer_, plot); Failed(status)) return status;
  graph_layer_.blend.key_transparent = false;
  BuildMarkers();
  BuildCards();

  CreateLayerAt(tab_column_, layout_.tab_column);
  tab_column_.blend.key_transparent = false;
  const Size half{layout_.tab_column.width, layout_.tab_column.height / 2};
  if (auto gradient = Image::Allocate(half, kKeyColor)) {
    DrawStyledBox(*gradient, 0, half,
                  {.flags = box_style::kVerticalGradient | box_style::kGradientOverWholeBox,
                   .start = 0x262304,
                   .end = 0xF7BD00,
                   .band = {layout_.tab_column_gradient, 0}});
    // The top half is the gradient upside down, so the two halves mirror each other.
    for (int y = 0; y < half.height; ++y) {
      const auto row = gradient->surface().Row(y);
      std::copy(row.begin(), row.end(),
                tab_column_.image.surface().Row(half.height - 1 - y).begin());
      std::copy(row.begin(), row.end(), tab_column_.image.surface().Row(half.height + y).begin());
    }
  }
  CreateLayerAt(divider_, layout_.divider);
  for (int y = 0; y < divider_.image.height(); ++y) {
    const auto row = divider_.image.surface().Row(y);
    std::fill(row.begin(), row.end(), 0);
    row[0] = row[1] = 0xFF000000 | kYellow;
  }
  divider_.image.per_pixel_alpha = true;

  BuildTabs();
  BuildModes();
  BuildMonitors();

  help_.image = BodyUnder(layout_.help);
  help_.position = layout_.help.origin();
  help_.blend.key_transparent = false;
  RenderTextBlock(help_.image, GetOwnString(strings::kFanScreenHelp),
                  {.font = layout_.help_font,
                   .color = kWhiteText,
                   .flags = text_block::kWrap | text_block::kTop | text_block::kBlend});
  AddLayer(help_);
  BuildActions();
  BuildKeyHint();
  built_ = true;
  return EFI_SUCCESS;
}

// The PWM labels hang from their lines left of the frame, with "％" centred over its left edge;
// the temperature labels stand centred under their lines, with "°C" right of the frame, centred on
// its bottom edge and clear of "100". One layer holds both axes.
void FanCurveScreen::BuildAxes() {
  const FontSize font = layout_.axis_font;
  const auto render = [&](EFI_STRING_ID id) {
    return RenderTextToImage(GetOwnString(id), font, kAxisText);
  };
  struct Label {
    TextImage text;
    Point at;  // In the layer.
  };
  std::vector<Label> labels;
  TextImage percent = render(strings::kFanPercentSign);
  const int margin = layout_.plot_margin;
  const Size plot = layout_.plot;
  const int left = layout_.y_label_width;      // The frame's left edge.
  const int top = percent.image.height() + 6;  // The frame's top edge.
  const int bottom = top + plot.height + 2 * margin;
  const Point percent_at{left - percent.image.width() / 2, 0};
  labels.push_back({std::move(percent), percent_at});
  const int pwm_x = left - GetTextWidth(GetOwnString(strings::kFanAxis100Percent), font) - 6;
  labels.push_back({render(strings::kFanAxis100Percent), {pwm_x, top + margin - 2}});
  labels.push_back({render(strings::kFanAxis50Percent), {pwm_x, top + margin + plot.height / 2}});
  labels.push_back({render(strings::kFanAxis0Percent), {pwm_x, bottom + 6}});
  const EFI_STRING_ID degrees[] = {strings::kFanAxis25Degrees, strings::kFanAxis50Degrees,
                                   strings::kFanAxis75Degrees, strings::kFanAxis100Degrees};
  for (int quarter = 1; quarter <= 4; ++quarter) {
    TextImage text = render(degrees[quarter - 1]);
    const int x = left + margin + plot.width / 4 * quarter - text.image.width() / 2;
    labels.push_back({std::move(text), {x, bottom + margin + 6}});
  }
  TextImage celsius = render(strings::kFanCelsiusSign);
  const int hundred_end = labels.back().at.x + labels.back().text.image.width();
  const Point celsius_at{
      std::max(left + 2 * margin + plot.width + 10, hundred_end + font.width / 4),
      bottom - celsius.image.height() / 2};
  labels.push_back({std::move(celsius), celsius_at});

  Size size;
  for (const Label& label : labels) {
    size.width = std::max(size.width, label.at.x + label.text.image.width());
    size.height = std::max(size.height, label.at.y + label.text.image.height());
  }
  const Rect area = Rect::At({layout_.graph.x, layout_.graph.y - top}, size);
  axes_.image = BodyUnder(area);
  axes_.position = area.origin();
  axes_.blend.key_transparent = false;
  for (const Label& label : labels) BlendRectToBuffer(axes_.image, label.at, label.text.image);
  AddLayer(axes_);
}

void FanCurveScreen::BuildFrame() {
  const Rect area{layout_.graph.x, layout_.graph.y,
                  layout_.y_label_width + layout_.plot.width + 2 * layout_.plot_margin,
                  layout_.plot.height + 2 * layout_.plot_margin};
  CreateLayerAt(frame_, area);
  const Size box{layout_.plot.width + 2 * layout_.plot_margin,
                 layout_.plot.height + 2 * layout_.plot_margin};
  DrawStyledBox(
      frame_.image, layout_.y_label_width, box,
      {.flags = box_style::kRectangle | box_style::kInnerBorder | box_style::kVerticalGradient,
       .border = 0xEFE000,
       .inner_border = 0x595926,
       .start = 0x3A3A3A,
       .end = 0x1F1F1F,
       .band = {0, 20}});
  const PlotScale scale = graph_.scale();
  const Surface plot = frame_.image.surface().Crop(
      {layout_.y_label_width, 0, layout_.plot.width + 2, layout_.plot.height + 2});
  DrawCellGrid(plot, {.x = 2,
                      .size = layout_.plot,
                      .cell = {scale.x * 5, scale.y * 10},
                      .rows = layout_.plot.height / (scale.y * 10) - 1,
                      .columns = layout_.plot.width / (scale.x * 5) - 1,
                      .horizontal_color = kYellow,
                      .vertical_color = 0x7C7806});
}

void FanCurveScreen::BuildMarkers() {
  for (int i = 0; i < kPointCount; ++i) {
    markers_[i] = CreateButtonAt({}, nullptr);
    markers_[i]->SetFaces({layout_.markers.normal[i], layout_.markers.chosen[i]},
                          layout_.markers.moved[i], layout_.marker);
  }
  PlaceMarkers();
}

void FanCurveScreen::PlaceMarkers() {
  if (current_ == kAllFans || !markers_[0]) return;
  for (int i = 0; i < kPointCount; ++i) {
    markers_[i]->SetPosition(MarkerRect(graph_, fan().curve, i).origin());
  }
}

void FanCurveScreen::BuildCards() {
  const FontSize font = layout_.card_font;
  const std::u16string samples[] = {UnicodeSPrint(u"%s 999%s", GetOwnString(strings::kFanTempLabel),
                                                  GetOwnString(strings::kFanCelsiusSign)),
                                    UnicodeSPrint(u"%s  999%s", GetOwnString(strings::kFanPwmLabel),
                                                  GetOwnString(strings::kFanPercentSign))};
  card_size_ = {16 + GetWidestTextWidth(samples, font), 3 * (font.height + 4) + 8};
  const Rect strip{4, 4, card_size_.width - 8, font.height + 4};
  if (auto image = Image::Allocate(card_size_, kKeyColor)) {
    DrawBoxStyleIntoImage(
        *image, {.flags = box_style::kRectangle | box_style::kInnerBorder | box_style::kFill,
                 .border = kYellow,
                 .inner_border = 0x0B1934,
                 .fill = 0x0B1934});
    FillRect(*image, strip, 0x7C7803);
    card_image_ = std::move(*image);
  }
  if (auto image = Image::Allocate(card_size_, kKeyColor)) {
    DrawBoxStyleIntoImage(
        *image, {.flags = box_style::kRectangle | box_style::kInnerBorder | box_style::kFill,
                 .border = kWhiteText,
                 .inner_border = kYellow,
                 .fill = kYellow});
    chosen_card_image_ = std::move(*image);
  }
  const Rect panel{graph_layer_.position.x, layout_.card_panel_y, 5 * card_size_.width + 52,
                   card_size_.height + 20};
  card_panel_.image = BodyUnder(panel);
  card_panel_.position = panel.origin();
  card_panel_.blend.key_transparent = false;
  if (auto box = Image::Allocate({panel.width, card_size_.height + 12}, kKeyColor)) {
    DrawBoxStyleIntoImage(
        *box, {.flags = box_style::kRectangle | box_style::kInnerBorder | box_style::kFill,
               .border = kYellow,
               .inner_border = 0x0B1934,
               .fill = 0x0B1934});
    BlitAlphaImage(card_panel_.image, {0, 8}, *box, false, {.global_alpha = 204});
  }
}

void FanCurveScreen::BuildKeyHint() {
  const FontSize font{layout_.card_font.width - 3, layout_.card_font.height - 3};
  const std::u16string lines[] = {GetOwnString(strings::kFanKeyHintEnter),
                                  GetOwnString(strings::kFanKeyHintArrows)};
  const int gap = font.height / 2;
  const Size size{layout_.card_font.width / 2 * 2 + GetWidestTextWidth(lines, font),
                  3 * gap + 2 * layout_.card_font.height};
  auto image = Image::Allocate(size, kKeyColor);
  if (!image) return;
  DrawStyledBox(
      *image, 0, size,
      {.flags = box_style::kRectangle | box_style::kInnerBorder | box_style::kVerticalGradient,
       .border = 0xD1CC8A,
       .inner_border = 0xBCB336,
       .start = 0xD1CC8A,
       .end = 0xD3C93D,
       .band = {0, 0}});
  BlendText(*image, {layout_.card_font.width / 2, gap}, lines[0], font, 0x1E1E1E);
  BlendText(*image, {layout_.card_font.width / 2, 2 * gap + layout_.card_font.height}, lines[1],
            font, 0x1E1E1E);
  key_hint_.image = std::move(*image);
  key_hint_.position = {graph_layer_.rect().right() - size.width - layout_.card_font.width / 2 - 1,
                        graph_layer_.rect().bottom() - size.height - gap};
  key_hint_.blend.key_transparent = true;
}

void FanCurveScreen::BuildTabs() {
  // The padding lies inside the face's outline, so that a long name keeps clear of it.
  const int pad = layout_.tab_pad.width + kFaceEdge;
  tab_font_chosen_ = FitFontToWidth(names_, layout_.tab_font, layout_.tab_column.width - 2 * pad);
  const FontSize context = Screen().font;
  tab_font_ = {tab_font_chosen_.width + context.width - layout_.tab_font.width,
               tab_font_chosen_.height + context.height - layout_.tab_font.height};
  const int width = std::max(GetWidestTextWidth(names_, tab_font_chosen_) + 2 * pad,
                             layout_.tab_column.width - 2 * layout_.tab_margin);
  const Size size{width, 2 * layout_.tab_pad.height + layout_.tab_font.height};
  for (int i = 0; i < kEntryCount; ++i) {
    const Point at{layout_.tab_column.x + (layout_.tab_column.width - width) / 2,
                   layout_.tab_top + i * layout_.tab_spacing};
    tabs_[i] = CreateButtonAt(at, [this, i](ActionRecord&) { SelectTab(i); }, names_[i]);
    tabs_[i]->SetDimensions(size);
    auto faces = PanelFaces(Rect::At(at, size));
    tabs_[i]->SetFaces(std::move(faces[0]), std::move(faces[1]), std::move(faces[2]));
  }
}

void FanCurveScreen::BuildModes() {
  const int canvas = layout_.canvas.width;
  const int rest = layout_.tab_column.width + layout_.divider.width;
  const int space = (canvas - 4 * layout_.mode_gap - rest) / 5;
  mode_font_chosen_ =
      FitFontToWidth(mode_texts_, layout_.mode_font_large,
                     space - 2 * layout_.mode_text_pad - layout_.mode_separator_width);
  const int smaller = layout_.mode_font_large.width - layout_.mode_font_small.width;
  mode_font_ = {mode_font_chosen_.width - smaller, mode_font_chosen_.height - smaller};
  const int width = GetWidestTextWidth(mode_texts_, mode_font_chosen_) + 2 * layout_.mode_text_pad +
                    layout_.mode_separator_width;
  // The labels of the row share one baseline, whichever of their letters reach highest.
  for (const int lit : {0, 1}) {
    const FontSize font = lit ? mode_font_chosen_ : mode_font_;
    std::array<int, kModeCount> ascents;
    for (int mode = 0; mode < kModeCount; ++mode) ascents[mode] = AscentOf(mode_texts_[mode], font);
    const int highest = *std::max_element(ascents.begin(), ascents.end());
    for (int mode = 0; mode < kModeCount; ++mode) {
      mode_label_drop_[lit][mode] = highest - ascents[mode];
    }
  }
  const int start = layout_.divider.x + layout_.divider.width +
                    (canvas - 5 * width - 4 * layout_.mode_gap - rest) / 2;
  const Size size{width, layout_.mode_height};
  const int separator_height = (layout_.mode_height - 8) / 2;
  Image separator;
  if (auto image = Image::Allocate({layout_.mode_separator_width, separator_height}, kKeyColor)) {
    static constexpr uint8_t kAlphas[] = {255, 255, 180, 120, 60, 60, 40, 30, 20, 10};
    for (int c = 0; c < image->width(); ++c) {
      const Color color = (c == 0 ? kYellow : kBlack) | uint32_t{kAlphas[c]} << 24;
      for (int y = 0; y < image->height(); ++y) image->surface().Row(y)[c] = color;
    }
    image->per_pixel_alpha = true;
    separator = std::move(*image);
  }
  for (int slot = 0; slot < kModeCount; ++slot) {
    const int mode = static_cast<int>(kModeOrder[slot]);
    const Point at{start + slot * (width + layout_.mode_gap), layout_.mode_y};
    modes_[mode] = CreateButtonAt(
        at,
        [this, mode](ActionRecord&) {
          fan().mode = static_cast<FanMode>(mode);
          Changed();
        },
        mode_texts_[mode]);
    modes_[mode]->SetDimensions(size);
    Image normal = BodyUnder(Rect::At(at, size));
    Image pressed = normal.Clone();
    // The chosen mode glows under its label.
    static constexpr uint8_t kGlow[] = {50, 230, 120, 50, 20, 10, 5};
    const int n = static_cast<int>(std::size(kGlow));
    const int row =
        std::min((layout_.mode_height - mode_font_.height) / 2 + mode_font_.height + n + 3,
                 layout_.mode_height - 1);
    for (int i = 0; i < n; ++i) {
      TintRect(pressed,
               {layout_.mode_glow_inset, row - i,
                width - 2 * layout_.mode_glow_inset - layout_.mode_separator_width, 1},
               kYellow, kGlow[i]);
    }
    Image highlighted = normal.Clone();
    modes_[mode]->SetFaces(std::move(normal), std::move(highlighted), std::move(pressed));
    if (slot + 1 < kModeCount) {
      Layer& layer = separators_[slot];
      layer.image = separator.Clone();
      layer.position = {at.x + width - layout_.mode_separator_width - 1,
                        at.y + (layout_.mode_height - separator_height) / 2 - 3};
    }
  }
}

void FanCurveScreen::BuildMonitors() {
  // As on the tabs, the padding lies inside the face's edge.
  const int pad = layout_.tab_pad.width + kFaceEdge;
  const int room =
      (layout_.plot.width - layout_.monitor_gap - 10) / 2 - 2 * pad - layout_.monitor_gap;
  monitor_font_chosen_ = FitFontToWidth(monitor_texts_, layout_.tab_font, room);
  const FontSize context = Screen().font;
  monitor_font_ = {monitor_font_chosen_.width + context.width - layout_.tab_font.width,
                   monitor_font_chosen_.height + context.height - layout_.tab_font.height};
  const int width = GetWidestTextWidth(monitor_texts_, monitor_font_chosen_) + 2 * pad;
  const Size size{width, 2 * layout_.tab_pad.height + layout_.tab_font.height};
  const Rect graph = graph_layer_.rect();
  for (int i = 0; i < kMonitorCount; ++i) {
    const Point at{graph.right() - 2 * width + i * width, layout_.monitor_y};
    monitors_[i] = CreateButtonAt(
        at,
        [this, i](ActionRecord&) {
          fan().monitor = static_cast<FanMonitor>(i);
          monitor_highlight_[current_] = i;
          Changed();
        },
        monitor_texts_[i]);
    monitors_[i]->SetDimensions(size);
    auto faces = PanelFaces(Rect::At(at, size));
    monitors_[i]->SetFaces(std::move(faces[0]), std::move(faces[1]), std::move(faces[2]));
  }
}

void FanCurveScreen::BuildActions() {
  const LayoutMetrics& metrics = Layout();
  const Size fallback{layout_.canvas.width == 1920 ? 180 : 90,
                      layout_.canvas.width == 1920 ? 50 : 36};
  const auto make = [&](EFI_STRING_ID text, int x, auto on_press) {
    auto button = CreateButtonAt({x, layout_.action.y}, on_press, GetOwnString(text));
    button->SetFaces(metrics.dialog_button_images, fallback);
    return button;
  };
  discard_ = make(strings::kFanDiscard, layout_.action.x, [this](ActionRecord&) { Discard(); });
  const int d = discard_->rect().width;
  apply_ =
      make(strings::kFanApply, layout_.action.x + d + d / 4, [this](ActionRecord&) { Apply(); });
  exit_ = make(strings::kFanExit, layout_.action.x + 2 * (d + d / 4), [this](ActionRecord&) {
    if (Exit() == EFI_ABORTED) done_ = true;
  });
  // One font for the three, so that a long translation stays inside its picture's border.
  const std::u16string labels[] = {GetOwnString(strings::kFanDiscard),
                                   GetOwnString(strings::kFanApply),
                                   GetOwnString(strings::kFanExit)};
  const FontSize font = FitFontToWidth(labels, Screen().font, d - 2 * metrics.value_text_inset);
  for (Button* button : {discard_.get(), apply_.get(), exit_.get()}) button->SetFont(font);
}

EFI_STATUS FanCurveScreen::Draw() {
  if (!stale_ && built_) return EFI_SUCCESS;
  if (const EFI_STATUS status = DialogWindow::Draw(); Failed(status)) return status;
  if (!built_) {
    if (const EFI_STATUS status = BuildStaticParts(); Failed(status)) return status;
  }
  // Everything above the body is drawn again whenever something changed, so nothing is hidden.
  for (Layer* layer : {&axes_, &frame_}) ShowLayerOnTop(*layer);
  DrawGraph();
  ShowLayerOnTop(tab_column_);
  ShowLayerOnTop(divider_);
  DrawTabs();
  DrawModes();
  DrawMonitors();
  // Over the monitor buttons, which P5 reaches at 100 % in the large layout.
  DrawMarkers();
  DrawCards();
  ShowLayerOnTop(help_);
  DrawActions();
  if (focus_ == FanFocus::kPoints && point_highlight_ && customize()) {
    ShowLayerOnTop(key_hint_);
  } else {
    key_hint_.Unlink();
  }
  stale_ = false;
  return EFI_SUCCESS;
}

void FanCurveScreen::DrawCurve(const Polyline& curve, Color color) {
  const Surface surface = graph_layer_.image;
  const int width = layout_.plot.width;
  const int height = layout_.plot.height;
  const auto place = [&](Point pixel) {
    return Point{pixel.x == 0 ? 0 : pixel.x - 1, pixel.y == 0 ? height - 1 : height - pixel.y};
  };
  for (size_t i = 0; i + 1 < curve.size(); ++i) {
    const Point from = place(curve[i].pixel);
    const Point to = place(curve[i + 1].pixel);
    DrawLineAntialiased(surface, from, to, color);
    // Curves are two pixels wide.
    Point beside{1, 0};
    if (from.x == to.x) {
      beside = {from.x == width - 1 ? -1 : 1, 0};
    } else if (from.y == to.y) {
      beside = {0, from.y == height - 1 ? -1 : 1};
    }
    DrawLineAntialiased(surface, from + beside, to + beside, color);
  }
}

void FanCurveScreen::DrawGraph() {
  CopyRectFromBuffer(frame_.image,
                     {layout_.y_label_width + layout_.plot_margin, layout_.plot_margin},
                     graph_layer_.image);
  const FanMode mode = current_ == kAllFans ? ShownMode(fan().mode) : fan().mode;
  if (mode == FanMode::kCustomize) {
    DrawCurve(fan().saved, kSavedCurve);
    DrawCurve(fan().curve, kWorkingCurve);
  } else {
    DrawCurve(MakePolyline(PresetCurve(mode), graph_.scale()), kPresetCurve);
  }
  DrawDragZones();
  ShowLayerOnTop(graph_layer_);
}

// While a point moves, the graph is darkened outside the area where it may go.
void FanCurveScreen::DrawDragZones() {
  if (!customize() || focus_ != FanFocus::kMove || !moving_point_) return;
  const auto zones = ComputeFanDragZones(graph_, fan().curve, *moving_point_);
  const Surface surface = graph_layer_.image;
  for (int y = 0; y < surface.height(); ++y) {
    const auto row = surface.Row(y);
    for (int x = 0; x < surface.width(); ++x) {
      const bool clear = std::any_of(zones.begin(), zones.end(),
                                     [&](const Rect& zone) { return IsPointInRect(zone, {x, y}); });
      if (!clear) row[x] = AlphaBlendPixel(0x141414, row[x], 204);
    }
  }
  for (const Rect& zone : zones) DrawRect(surface, zone, kZoneOutline);
}

void FanCurveScreen::DrawMarkers() {
  if (!customize()) {
    for (auto& marker : markers_) marker->Hide();
    return;
  }
  for (int i = 0; i < kPointCount; ++i) {
    markers_[i]->SetPressed(moving_point_ == i);
    markers_[i]->SetHighlighted(point_highlight_ == i || moving_point_ == i);
    markers_[i]->Draw();
  }
}

// The card of the moved point follows its marker: below and right of it, else above and left of
// it, else above and right of it, and then above the later markers that it would cover.
Point FanCurveScreen::MovedCardPosition(int point) const {
  const Rect marker = markers_[point]->rect();
  const Rect graph = graph_layer_.rect();
  Point at{marker.right() + 5, marker.bottom() + 5};
  if (at.y + card_size_.height < graph.bottom()) return at;
  at = {marker.x - card_size_.width - 2, marker.y - card_size_.height - 5};
  if (at.x >= graph.x + 2) return at;
  at.x = marker.right() + 5;
  const auto covers = [&](const Rect& later) {
    const auto within = [&](int row) { return row >= at.y && row < at.y + card_size_.height; };
    return within(later.y) || within(later.bottom() - 1);
  };
  for (int later = point + 1; later < kPointCount && covers(markers_[later]->rect()); ++later) {
    at.y = markers_[later]->rect().y - card_size_.height - 1;
  }
  return at;
}

void FanCurveScreen::DrawCards() {
  if (!customize()) {
    card_panel_.Unlink();
    for (Layer& card : cards_) card.Unlink();
    return;
  }
  ShowLayerOnTop(card_panel_);
  const FontSize font = layout_.card_font;
  const FontSize value_font{font.width - 2, font.height - 2};
  const auto temp = GetOwnString(strings::kFanTempLabel);
  const auto pwm = GetOwnString(strings::kFanPwmLabel);
  const auto celsius = GetOwnString(strings::kFanCelsiusSign);
  const auto percent = GetOwnString(strings::kFanPercentSign);
  for (int i = 0; i < kPointCount; ++i) {
    const bool chosen = point_highlight_ == i || moving_point_ == i;
    Point at{card_panel_.position.x + 6 + i * (card_size_.width + 10),
             card_panel_.position.y + kCardLift};
    if (chosen) at.y -= kCardLift;
    if (moving_point_ == i) at = MovedCardPosition(i);
    Image image = (chosen ? chosen_card_image_ : card_image_).Clone();
    if (chosen) FillRect(image, {4, 4, card_size_.width - 8, font.height + 4}, kPointColors[i]);
    const Color title_color = chosen && (i == 1 || i == 2) ? 0x5A5A5A : kWhiteText;
    const auto title = GetOwnString(strings::kFanPoint1 + i);
    BlendText(image, {(card_size_.width - GetTextWidth(title, font)) / 2, 6}, title, font,
              title_color);
    const Vertex& vertex = fan().curve[PointVertex(i)];
    const Color value_color = chosen ? kBlack : kCardText;
    BlendText(image, {8, 2 + font.height + 8},
              UnicodeSPrint(u"%s %d%s", temp, vertex.temperature, celsius), value_font,
              value_color);
    if (i < kPointCount - 1) {
      BlendText(image, {8, 2 + 2 * (font.height + 4) + 4},
                UnicodeSPrint(u"%s  %d%s", pwm, vertex.pwm, percent), value_font, value_color);
    }
    cards_[i].image = std::move(image);
    cards_[i].position = at;
    cards_[i].blend.key_transparent = true;
    ShowLayerOnTop(cards_[i]);
  }
}

void FanCurveScreen::DrawTabs() {
  for (int i = 0; i < kEntryCount; ++i) {
    Button& tab = *tabs_[i];
    const bool current = i == current_;
    tab.SetPressed(current);
    tab.SetPalette(current ? TextPalette(kBlack, kBlack) : TextPalette(kYellow, kWhiteText));
    const bool lit = focus_ == FanFocus::kTabs && tab_highlight_ == i;
    tab.SetHighlighted(lit);
    tab.SetFont(lit ? tab_font_chosen_ : tab_font_);
    tab.Draw();
  }
}

void FanCurveScreen::DrawModes() {
  size_t separator = 0;
  for (int slot = 0; slot < kModeCount; ++slot) {
    const int mode = static_cast<int>(kModeOrder[slot]);
    if (current_ == kAllFans && kModeOrder[slot] == FanMode::kCustomize) {
      modes_[mode]->Hide();
      continue;
    }
    Button& button = *modes_[mode];
    const bool current = static_cast<int>(fan().mode) == mode;
    const bool lit = focus_ == FanFocus::kModes && mode_highlight_[current_] == mode;
    button.SetPressed(current);
    button.SetHighlighted(lit);
    button.SetPalette(TextPalette(current ? kWhiteText : kYellow, kWhiteText));
    const FontSize font = lit ? mode_font_chosen_ : mode_font_;
    button.SetFont(font);
    const int text_y = (layout_.mode_height - layout_.mode_font_small.height - 6) / 2 -
                       (lit ? 3 : 0) + mode_label_drop_[lit][mode];
    const int text_x = (button.rect().width - layout_.mode_separator_width -
                        GetTextWidth(mode_texts_[mode], font)) /
                           2 +
                       layout_.mode_gap / 2;
    button.SetTextPosition({text_x, text_y});
    button.Draw();
    const bool last = kModeOrder[slot] == FanMode::kFullSpeed && current_ == kAllFans;
    if (slot + 1 < kModeCount && !last) ShowLayerOnTop(separators_[separator]);
    if (slot + 1 < kModeCount && last) separators_[separator].Unlink();
    ++separator;
  }
}

void FanCurveScreen::DrawMonitors() {
  const bool shown = has_monitors();
  for (int i = 0; i < kMonitorCount; ++i) {
    Button& button = *monitors_[i];
    if (!shown) {
      button.Hide();
      continue;
    }
    const bool current = static_cast<int>(fan().monitor) == i;
    button.SetPressed(current);
    button.SetPalette(current ? TextPalette(kBlack, kBlack) : TextPalette(kYellow, kWhiteText));
    const bool lit = focus_ == FanFocus::kMonitors && monitor_highlight_[current_] == i;
    button.SetHighlighted(lit);
    button.SetFont(lit ? monitor_font_chosen_ : monitor_font_);
    button.Draw();
  }
}

void FanCurveScreen::DrawActions() {
  const bool dirty = fan().dirty;
  for (Button* button : {apply_.get(), discard_.get()}) {
    button->SetPressed(!dirty);
    button->SetPalette(dirty ? TextPalette(0xC0C0C0, kWhiteText) : TextPalette(0x909090, 0x909090));
  }
  exit_->SetPalette(TextPalette(0xC0C0C0, kWhiteText));
  discard_->SetHighlighted(dirty && focus_ == FanFocus::kDiscard);
  apply_->SetHighlighted(dirty && focus_ == FanFocus::kApply);
  exit_->SetHighlighted(focus_ == FanFocus::kExit);
  apply_->Draw();
  discard_->Draw();
  exit_->Draw();
}

// Input.

EFI_STATUS FanCurveScreen::HandleAction(ActionRecord& action) {
  model_.UpdateDirty(current_);
  switch (const EFI_STATUS status = DialogWindow::HandleAction(action)) {
    case EFI_SUCCESS:
      stale_ = true;
      return status;
    case EFI_ABORTED:
      return Exit();
    default:
      break;
  }
  if (!built_) return action.is_tick() ? EFI_SUCCESS : EFI_UNSUPPORTED;
  EFI_STATUS status = EFI_UNSUPPORTED;
  for (auto handler : {&FanCurveScreen::HandleExitButton, &FanCurveScreen::HandleTabs,
                       &FanCurveScreen::HandleModes, &FanCurveScreen::HandleMonitors,
                       &FanCurveScreen::HandlePoints}) {
    if (handler == &FanCurveScreen::HandleExitButton) {
      status = HandleActionButton(action, FanFocus::kDiscard, *discard_);
      if (status == EFI_SUCCESS) break;
      status = HandleActionButton(action, FanFocus::kApply, *apply_);
      if (status == EFI_SUCCESS) break;
    }
    status = (this->*handler)(action);
    if (status == EFI_SUCCESS || status == EFI_ABORTED) break;
  }
  if (status == EFI_ABORTED) return status;
  if (status == EFI_SUCCESS) {
    stale_ = true;
    if (action.is_key()) WarpPointer();
    return status;
  }
  if (action.Code() == UiAction::kEscape) return Exit();
  return action.is_tick() ? EFI_SUCCESS : status;
}

// The buttons of the focused row are lit by the keys, so only a pointer on a button is its action:
// a button's own hover handling would take every move elsewhere to put its light out.

// Discard and Apply take nothing, not even clicks, while the fan is unchanged.
EFI_STATUS FanCurveScreen::HandleActionButton(ActionRecord& action, FanFocus own, Button& button) {
  if (!fan().dirty || (action.is_key() && focus_ != own)) return EFI_UNSUPPORTED;
  if (action.is_key() && action.Code() == UiAction::kSelect) {
    if (!button.highlighted()) button.SetHighlighted(true);
    button.HandleAction(action);
    focus_ = FanFocus::kExit;
    mode_highlight_[current_] = -1;
    return EFI_SUCCESS;
  }
  if (action.is_pointer()) {
    if (!action.IsPointerIn(button.rect())) return EFI_UNSUPPORTED;
    const EFI_STATUS status = button.HandleAction(action);
    if (status == EFI_SUCCESS && action.Code() != UiAction::kPointerMoved &&
        IsPointInRect(button.rect(), action.position())) {
      focus_ = FanFocus::kExit;
    }
    return status;
  }
  return Navigate(action.Code());
}

EFI_STATUS FanCurveScreen::HandleExitButton(ActionRecord& action) {
  if (action.is_pointer()) {
    if (!action.IsPointerIn(exit_->rect())) return EFI_UNSUPPORTED;
    const bool was_done = done_;
    const EFI_STATUS status = exit_->HandleAction(action);
    if (done_ && !was_done) return EFI_ABORTED;
    return status;
  }
  if (!action.is_key() || focus_ != FanFocus::kExit) return EFI_UNSUPPORTED;
  if (action.Code() == UiAction::kSelect) return Exit();
  return Navigate(action.Code());
}

EFI_STATUS FanCurveScreen::HandleTabs(ActionRecord& action) {
  if (action.is_pointer()) {
    for (int i = 0; i < kEntryCount; ++i) {
      if (action.IsPointerIn(tabs_[i]->rect()) && tabs_[i]->HandleAction(action) == EFI_SUCCESS) {
        tab_highlight_ = i;
        if (action.Code() != UiAction::kPointerMoved) focus_ = FanFocus::kTabs;
        return EFI_SUCCESS;
      }
    }
    return EFI_UNSUPPORTED;
  }
  if (!action.is_key() || focus_ != FanFocus::kTabs) return EFI_UNSUPPORTED;
  if (action.Code() == UiAction::kSelect) {
    SelectTab(tab_highlight_);
    return EFI_SUCCESS;
  }
  return Navigate(action.Code());
}

EFI_STATUS FanCurveScreen::HandleModes(ActionRecord& action) {
  if (action.is_pointer()) {
    for (int mode = 0; mode < kModeCount; ++mode) {
      if (current_ == kAllFans && mode == static_cast<int>(FanMode::kCustomize)) continue;
      if (action.IsPointerIn(modes_[mode]->rect()) &&
          modes_[mode]->HandleAction(action) == EFI_SUCCESS) {
        mode_highlight_[current_] = mode;
        if (action.Code() != UiAction::kPointerMoved) focus_ = FanFocus::kModes;
        Changed();
        return EFI_SUCCESS;
      }
    }
    return EFI_UNSUPPORTED;
  }
  if (!action.is_key() || focus_ != FanFocus::kModes) return EFI_UNSUPPORTED;
  if (action.Code() == UiAction::kSelect) {
    const int mode = mode_highlight_[current_];
    if (mode < 0 || mode >= kModeCount ||
        (current_ == kAllFans && mode == static_cast<int>(FanMode::kCustomize))) {
      return EFI_UNSUPPORTED;
    }
    fan().mode = static_cast<FanMode>(mode);
    Changed();
    return EFI_SUCCESS;
  }
  return Navigate(action.Code());
}

EFI_STATUS FanCurveScreen::HandleMonitors(ActionRecord& action) {
  if (!has_monitors()) return EFI_UNSUPPORTED;
  if (action.is_pointer()) {
    for (int i = 0; i < kMonitorCount; ++i) {
      const FanMonitor before = fan().monitor;
      // The All Fans entry takes no monitor before it has a mode.
      if (fan().mode == FanMode::kNone && action.Code() == UiAction::kPointerPress &&
          action.IsPointerIn(monitors_[i]->rect())) {
        return EFI_UNSUPPORTED;
      }
      if (action.IsPointerIn(monitors_[i]->rect()) &&
          monitors_[i]->HandleAction(action) == EFI_SUCCESS) {
        if (fan().monitor != before || action.Code() != UiAction::kPointerMoved) {
          focus_ = FanFocus::kMonitors;
        }
        return EFI_SUCCESS;
      }
    }
    return EFI_UNSUPPORTED;
  }
  if (!action.is_key() || focus_ != FanFocus::kMonitors) return EFI_UNSUPPORTED;
  if (action.Code() == UiAction::kSelect) {
    const int monitor = monitor_highlight_[current_];
    if (monitor < 0 || monitor >= kMonitorCount || fan().mode == FanMode::kNone) {
      return EFI_UNSUPPORTED;
    }
    fan().monitor = static_cast<FanMonitor>(monitor);
    Changed();
    return EFI_SUCCESS;
  }
  return Navigate(action.Code());
}

EFI_STATUS FanCurveScreen::HandlePoints(ActionRecord& action) {
  if (!customize()) return EFI_UNSUPPORTED;
  if (action.is_pointer()) {
    for (int i = 0; i < kPointCount; ++i) {
      if (HandlePointPointer(action, i) == EFI_SUCCESS) return EFI_SUCCESS;
    }
    return EFI_UNSUPPORTED;
  }
  if (!action.is_key()) return EFI_UNSUPPORTED;
  if (focus_ == FanFocus::kMove) return HandleMoveKeys(action.Code());
  if (focus_ != FanFocus::kPoints) return EFI_UNSUPPORTED;
  if (action.Code() == UiAction::kSelect) {
    if (!point_highlight_) return EFI_UNSUPPORTED;
    focus_ = FanFocus::kMove;
    moving_point_ = point_highlight_;
    return EFI_SUCCESS;
  }
  return Navigate(action.Code());
}

EFI_STATUS FanCurveScreen::HandlePointPointer(ActionRecord& action, int point) {
  const Rect marker = markers_[point]->rect();
  const bool inside = action.IsPointerIn(marker);
  if (action.Code() == UiAction::kPointerDrag) {
    if (!dragging_[point]) {
      if (!inside) return EFI_UNSUPPORTED;
      dragging_[point] = true;
      moving_point_ = point_highlight_ = point;
      focus_ = FanFocus::kMove;
    }
    DragFanPoint(graph_, fan().curve, point, action.position());
    PlaceMarkers();
    Changed();
    return EFI_SUCCESS;
  }
  if (dragging_[point]) {
    dragging_[point] = false;
    moving_point_.reset();
    focus_ = FanFocus::kPoints;
  }
  if (inside) {
    if (focus_ != FanFocus::kMove || action.Code() == UiAction::kPointerPress) {
      moving_point_.reset();
      focus_ = FanFocus::kPoints;
    }
    point_highlight_ = point;
    return EFI_SUCCESS;
  }
  if (moving_point_ == point && focus_ == FanFocus::kMove) {
    focus_ = FanFocus::kPoints;
    moving_point_.reset();
  }
  if (point_highlight_ != point || focus_ == FanFocus::kPoints) return EFI_UNSUPPORTED;
  point_highlight_.reset();
  return EFI_SUCCESS;
}

EFI_STATUS FanCurveScreen::HandleMoveKeys(UiAction key) {
  if (key == UiAction::kSelect || key == UiAction::kEscape) {
    EndMove();
    return EFI_SUCCESS;
  }
  if (!StepFanPoint(graph_, fan().curve, *moving_point_, key)) return EFI_UNSUPPORTED;
  PlaceMarkers();
  Changed();
  return EFI_SUCCESS;
}

void FanCurveScreen::EndMove() {
  focus_ = FanFocus::kPoints;
  point_highlight_ = moving_point_;
  moving_point_.reset();
}

void FanCurveScreen::PickPoint() {
  focus_ = FanFocus::kPoints;
  if (moving_point_) {
    point_highlight_ = *moving_point_ == kPointCount - 1 ? *moving_point_ - 1 : *moving_point_ + 1;
  } else {
    point_highlight_ = 2;
  }
}

void FanCurveScreen::UpIntoUpperArea() {
  if (customize()) {
    PickPoint();
  } else if (!has_monitors()) {
    focus_ = FanFocus::kModes;
    mode_highlight_[current_] = static_cast<int>(fan().mode);
  } else if (fan().mode == FanMode::kNone) {
    focus_ = FanFocus::kModes;
    mode_highlight_[current_] = static_cast<int>(FanMode::kPerformance);
  } else {
    focus_ = FanFocus::kMonitors;
    monitor_highlight_[current_] = MonitorButtonOf(fan().monitor);
  }
}

void FanCurveScreen::DownToButtons() {
  focus_ = fan().dirty ? FanFocus::kDiscard : FanFocus::kExit;
}

void FanCurveScreen::DownFromModes() {
  mode_highlight_[current_] = -1;
  model_.UpdateDirty(current_);
  if (!has_monitors()) {
    if (customize()) {
      PickPoint();
    } else {
      DownToButtons();
    }
  } else if (fan().mode == FanMode::kNone) {
    DownToButtons();
  } else {
    focus_ = FanFocus::kMonitors;
    monitor_highlight_[current_] = MonitorButtonOf(fan().monitor);
  }
}

EFI_STATUS FanCurveScreen::Navigate(UiAction key) {
  int& mode = mode_highlight_[current_];
  int& monitor = monitor_highlight_[current_];
  const int customize_mode = static_cast<int>(FanMode::kCustomize);
  const int full_speed = static_cast<int>(FanMode::kFullSpeed);
  switch (focus_) {
    case FanFocus::kTabs:
      if (key == UiAction::kRight) {
        focus_ = FanFocus::kModes;
        mode = static_cast<int>(FanMode::kSilent);
      } else if (key == UiAction::kUp && tab_highlight_ > 0) {
        --tab_highlight_;
      } else if (key == UiAction::kDown && tab_highlight_ < kEntryCount - 1) {
        ++tab_highlight_;
      } else {
        return EFI_UNSUPPORTED;
      }
      return EFI_SUCCESS;
    case FanFocus::kModes:
      if (key == UiAction::kLeft) {
        if (mode == customize_mode) {
          mode = full_speed;
        } else if (mode <= static_cast<int>(FanMode::kSilent)) {
          FocusTab();
          mode = -1;
        } else {
          --mode;
        }
      } else if (key == UiAction::kRight) {
        if (mode == customize_mode || (mode == full_speed && current_ == kAllFans)) {
          return EFI_UNSUPPORTED;
        }
        mode = mode == full_speed ? customize_mode : std::max(mode + 1, 1);
      } else if (key == UiAction::kDown) {
        DownFromModes();
      } else {
        return EFI_UNSUPPORTED;
      }
      return EFI_SUCCESS;
    case FanFocus::kMonitors:
      if (key == UiAction::kLeft) {
        if (monitor == 1) {
          monitor = 0;
        } else {
          FocusTab();
        }
      } else if (key == UiAction::kRight && monitor != 1) {
        monitor = 1;
      } else if (key == UiAction::kUp) {
        focus_ = FanFocus::kModes;
        mode = fan().mode == FanMode::kNone ? static_cast<int>(FanMode::kPerformance)
                                            : static_cast<int>(fan().mode);
      } else if (key == UiAction::kDown) {
        customize() ? PickPoint() : DownToButtons();
      } else {
        return EFI_UNSUPPORTED;
      }
      return EFI_SUCCESS;
    case FanFocus::kPoints:
      if (key == UiAction::kLeft && point_highlight_ > 0) {
        point_highlight_ = *point_highlight_ - 1;
      } else if (key == UiAction::kRight && point_highlight_ &&
                 point_highlight_ < kPointCount - 1) {
        point_highlight_ = *point_highlight_ + 1;
      } else if (key == UiAction::kUp) {
        point_highlight_.reset();
        if (!has_monitors()) {
          focus_ = FanFocus::kModes;
          mode = static_cast<int>(fan().mode);
        } else {
          focus_ = FanFocus::kMonitors;
          monitor = MonitorButtonOf(fan().monitor);
        }
      } else if (key == UiAction::kDown) {
        point_highlight_.reset();
        DownToButtons();
      } else {
        return EFI_UNSUPPORTED;
      }
      return EFI_SUCCESS;
    case FanFocus::kDiscard:
    case FanFocus::kApply:
    case FanFocus::kExit:
      if (key == UiAction::kUp) {
        UpIntoUpperArea();
      } else if (key == UiAction::kLeft) {
        if (focus_ == FanFocus::kDiscard) {
          FocusTab();
          monitor = -1;
        } else if (focus_ == FanFocus::kApply) {
          focus_ = FanFocus::kDiscard;
        } else if (fan().dirty) {
          focus_ = FanFocus::kApply;
        } else {
          FocusTab();
        }
      } else if (key == UiAction::kRight && focus_ != FanFocus::kExit) {
        focus_ = focus_ == FanFocus::kDiscard ? FanFocus::kApply : FanFocus::kExit;
      } else {
        return EFI_UNSUPPORTED;
      }
      return EFI_SUCCESS;
    case FanFocus::kMove:
      break;
  }
  return EFI_UNSUPPORTED;
}

void FanCurveScreen::SelectTab(int tab) {
  if (tab != current_ && fan().dirty) {
    const auto choice =
        ShowTextMessageBox(title_, GetOwnString(strings::kFanSaveChange), MessageBoxType::kYesNo);
    if (choice && *choice == kFirstButton) {
      model_.Apply(current_);
    } else {
      fan().dirty = false;
      model_.Restore(current_);
    }
  }
  current_ = tab;
  tab_highlight_ = tab;
  moving_point_.reset();
  point_highlight_.reset();
  PlaceMarkers();
  stale_ = true;
}

void FanCurveScreen::Discard() {
  fan().dirty = false;
  model_.Restore(current_);
  PlaceMarkers();
  stale_ = true;
}

void FanCurveScreen::Apply() {
  model_.UpdateDirty(current_);
  model_.Apply(current_);
  stale_ = true;
}

// Only what was applied goes back into the browser's copy, and only when it was read first.
EFI_STATUS FanCurveScreen::Exit() {
  if (const auto dirty = model_.FirstDirty()) {
    const auto choice = ShowTextMessageBox(title_, GetOwnString(strings::kFanDiscardAndExit),
                                           MessageBoxType::kYesNo);
    if (!choice || *choice != kFirstButton) {
      current_ = *dirty;
      tab_highlight_ = current_;
      PlaceMarkers();
      stale_ = true;
      return EFI_SUCCESS;
    }
  }
  auto setup = GetBrowserData(kSetupVariableName, kSetupVariableGuid);
  if (setup) {
    model_.WriteBack(*setup);
    SetBrowserData(kSetupVariableName, kSetupVariableGuid, *setup);
  }
  done_ = true;
  return EFI_ABORTED;
}

void FanCurveScreen::WarpPointer() {
  const auto place = [](const Button* button, Point offset_from_bottom_right) {
    if (!button) return;
    const Rect r = button->rect();
    SetPointerPosition({r.x + r.width / 2 + offset_from_bottom_right.x,
                        r.y + r.height + offset_from_bottom_right.y});
  };
  if (!MouseInterface()) return;
  switch (focus_) {
    case FanFocus::kTabs:
      if (tab_highlight_ >= 0 && tab_highlight_ < kEntryCount) {
        place(tabs_[tab_highlight_].get(), {0, -8});
      }
      break;
    case FanFocus::kModes:
      if (const int mode = mode_highlight_[current_]; mode >= 0 && mode < kModeCount) {
        place(modes_[mode].get(), {0, -16});
      }
      break;
    case FanFocus::kMonitors:
      if (const int monitor = monitor_highlight_[current_];
          monitor >= 0 && monitor < kMonitorCount) {
        place(monitors_[monitor].get(), {0, -8});
      }
      break;
    case FanFocus::kPoints:
    case FanFocus::kMove:
      if (const auto point = focus_ == FanFocus::kMove ? moving_point_ : point_highlight_) {
        const Rect r = markers_[*point]->rect();
        SetPointerPosition({r.x + r.width - 3, r.y + r.height / 2});
      }
      break;
    case FanFocus::kDiscard:
    case FanFocus::kApply:
    case FanFocus::kExit: {
      const Button* button = focus_ == FanFocus::kDiscard ? discard_.get()
                             : focus_ == FanFocus::kApply ? apply_.get()
                                                          : exit_.get();
      const Rect r = button->rect();
      SetPointerPosition({r.x + r.width - 10, r.y + r.height / 2});
      break;
    }
  }
}

EFI_STATUS ShowFanScreen() {
  // Without the browser's copy the fans would be written back as zeros: refuse to open.
  const auto setup = GetBrowserData(kSetupVariableName, kSetupVariableGuid);
  if (!setup) return EFI_NOT_READY;
  const FanLayout& layout = PickFanLayout(Screen().canvas);
  auto model = FanModel::Load(*setup, layout.geometry().scale());
  if (!model) return model.status();
  FanCurveScreen screen(std::move(*model), layout);
  const EFI_STATUS status = RunModalLoop(screen, [&] { return screen.done(); });
  return status == EFI_ABORTED ? EFI_SUCCESS : status;
}

namespace {
EFI_STATUS EFIAPI ShowFanScreenEntry() { return ShowFanScreen(); }
constexpr FanScreenProtocol kFanScreen{ShowFanScreenEntry};
}  // namespace

void InstallFanScreenProtocol() {
  if (LocateProtocol<FanScreenProtocol>()) return;
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kFanScreen);
}

}  // namespace parlen::fan_curve
