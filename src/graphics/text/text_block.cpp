#include "graphics/text/text_block.h"

#include <algorithm>
#include <utility>

#include "graphics/blend.h"
#include "graphics/layer.h"
#include "graphics/shapes.h"
#include "graphics/text/font.h"
#include "graphics/text/text_image.h"
#include "graphics/text/word_wrap.h"

namespace parlen {
namespace {

using namespace text_block;
using LineList = std::span<const std::u16string>;

constexpr int kMarginWidth = 2;

int MarginOf(const TextStyle& style) { return style.flags & kLeftMargin ? kMarginWidth : 0; }
bool HasBackground(const TextStyle& style) { return ColorDiffers(style.background, kKeyColor); }
bool Wraps(const TextStyle& style, int width) { return (style.flags & kWrap) && width > 0; }

int LineLeft(int spare_width, const TextStyle& style) {
  if (style.flags & kCentre) return spare_width / 2;
  if (style.flags & kRight) return spare_width;
  return MarginOf(style);
}

int FirstLineTop(int block_height, int line_count, const TextStyle& style) {
  const int spare_height = block_height - line_count * style.font.line_height();
  if ((style.flags & kTop) || block_height == style.font.line_height()) return 0;
  return style.flags & kBottom ? spare_height : std::max(spare_height / 2, 0);
}

Point LineOrigin(int block_width, int top, const TextImage& line, const TextStyle& style) {
  return {LineLeft(block_width - line.width(), style), top + style.font.height - line.ascent};
}

Size GrownToHold(Size size, const TextImage& line, const TextStyle& style) {
  return {std::max(size.width, line.width() + MarginOf(style)),
          std::max(size.height, style.font.line_height())};
}

// Draws what `render(index)` gives for each line that fits the block's height. Returns whether all
// of them could be rendered.
bool DrawLines(Surface block, int line_count, const TextStyle& style, bool blend, auto render) {
  const int line_height = style.font.line_height();
  int top = FirstLineTop(block.height(), line_count, style);
  bool complete = true;
  for (int i = 0; i < line_count && top + line_height <= block.height(); ++i, top += line_height) {
    if (top < 0) continue;
    const TextImage line = render(i);
    const Point at = LineOrigin(block.width(), top, line, style);
    (blend ? BlendRectToBuffer : CopyRectToBuffer)(block, at, line.image);
    complete &= line.complete;
  }
  return complete;
}

auto RendererOf(LineList lines, const TextStyle& style) {
  return [lines, &style](int i) { return RenderTextToImage(lines[i], style.font, style.color); };
}

// Without a background the lines are copied, so that their coverage becomes the image's alpha.
std::optional<Image> RenderNewBlock(Size size, int line_count, const TextStyle& style,
                                    auto render) {
  std::optional<Image> block = Image::Allocate(size, WithAlpha(style.background, 0));
  if (!block) return std::nullopt;
  block->per_pixel_alpha = !HasBackground(style);
  if (!DrawLines(*block, line_count, style, /*blend=*/HasBackground(style), render)) {
    return std::nullopt;
  }
  return block;
}

std::optional<Image> RenderSingleLine(Size size, TextImage& line, const TextStyle& style) {
  return RenderNewBlock(size, 1, style, [&](int) { return std::move(line); });
}

std::optional<Image> RenderLineList(Size size, LineList lines, const TextStyle& style) {
  const int count = lines.size();
  if (size.height == 0) size.height = count * style.font.line_height();
  return RenderNewBlock(size, count, style, RendererOf(lines, style));
}

EFI_STATUS AddBlockLayer(Point at, std::optional<Image> block) {
  if (!block) return EFI_OUT_OF_RESOURCES;
  AddOneShotLayer(at, std::move(*block), {.key_transparent = false});
  return EFI_SUCCESS;
}

Size SizeWithMargin(Rect rect, const TextStyle& style) {
  return {rect.width > 0 ? rect.width + MarginOf(style) : 0, rect.height};
}

}  // namespace

EFI_STATUS RenderTextBlock(Surface block, std::u16string_view text, const TextStyle& style) {
  const bool boxed = (style.flags & kAnyBox) && HasBackground(style);
  if (boxed) FillRect(block, block.bounds(), style.background);
  const TextLines lines = Wraps(style, block.width())
                              ? WrapTextToWidth(text, style.font, block.width())
                              : TextLines{std::u16string(text)};
  const bool complete = DrawLines(block, lines.size(), style, boxed || (style.flags & kBlend),
                                  RendererOf(lines, style));
  return complete ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

std::optional<Image> RenderTextBlock(Size size, std::u16string_view text, const TextStyle& style) {
  if (Wraps(style, size.width)) {
    return RenderLineList(size, WrapTextToWidth(text, style.font, size.width), style);
  }
  TextImage line = RenderTextToImage(text, style.font, style.color);
  if (!line.complete) return std::nullopt;
  return RenderSingleLine(GrownToHold(size, line, style), line, style);
}

EFI_STATUS AddTextLayer(Rect rect, std::u16string_view text, const TextStyle& style) {
  if (text.empty()) return EFI_SUCCESS;
  Size size = SizeWithMargin(rect, style);
  if (Wraps(style, size.width))
    return AddBlockLayer(rect.origin(), RenderTextBlock(size, text, style));

  TextImage line = RenderTextToImage(text, style.font, style.color);
  if (!line.complete) return EFI_OUT_OF_RESOURCES;
  size = GrownToHold(size, line, style);
  const Point at = LineOrigin(size.width, FirstLineTop(size.height, 1, style), line, style);
  // Most labels are a little ink in a transparent block, of which only the ink needs composing.
  if (!HasBackground(style) && at.y >= 0 && at.y + line.height() <= size.height) {
    return AddBlockLayer(rect.origin() + at, std::move(line.image));
  }
  return AddBlockLayer(rect.origin(), RenderSingleLine(size, line, style));
}

EFI_STATUS AddTextLayer(Rect rect, LineList lines, const TextStyle& style) {
  if (lines.empty()) return EFI_SUCCESS;
  if (rect.width == 0) {
    for (const auto& line : lines)
      rect.width = std::max(rect.width, GetTextWidth(line, style.font));
  }
  return AddBlockLayer(rect.origin(), RenderLineList(SizeWithMargin(rect, style), lines, style));
}

EFI_STATUS AddTextLayerEllipsis(Rect rect, std::u16string_view text, const TextStyle& style) {
  if (!(style.flags & kEllipsis)) return AddTextLayer(rect, text, style);
  return AddTextLayer(rect, CutWithEllipsis(text, style.font, rect.width), style);
}

std::u16string CutWithEllipsis(std::u16string_view text, FontSize font, int max_width) {
  constexpr size_t kCharactersGivenUp = 4;
  const size_t fit = GetTextFitIndex(text, font, max_width);
  if (fit == text.size()) return std::u16string(text);
  return std::u16string(text.substr(0, fit - std::min(fit, kCharactersGivenUp))) + u"...";
}

}  // namespace parlen
