#include "ui/controls/tooltip.h"

#include "graphics/screen.h"
#include "graphics/text/text_block.h"
#include "graphics/text/word_wrap.h"
#include "ui/graphical_ui.h"

namespace parlen {
namespace {

constexpr Color kBalloonColor = 0xFFD000;
constexpr int kBalloonMargin = 15;
constexpr int kTextRise = 25;
constexpr int kFadeDelayTicks = 12;
constexpr int kFadeSteps = 25;
constexpr int kTextFadeStep = 10;
constexpr int kBalloonFadeStep = 5;

BlendOptions Faded(int by) { return {.global_alpha = static_cast<uint8_t>(kOpaque - by)}; }

}  // namespace

void Tooltip::Show(std::u16string text) {
  text_ = std::move(text);
  fade_delay_ = kFadeDelayTicks;
  fade_steps_ = 0;
  held_ = false;
}

EFI_STATUS Tooltip::Draw() {
  if (text_.empty()) return EFI_UNSUPPORTED;
  const LayoutMetrics& layout = Layout();
  const size_t lines = WrapTextToWidth(text_, Screen().font, layout.tooltip_text_width).size();
  const int height = Screen().line_height() * static_cast<int>(lines);
  const Rect text_rect{layout.tooltip_left, layout.tooltip_bottom - height - kTextRise,
                       layout.tooltip_text_width, height};
  SetRect(text_rect.Inset(-kBalloonMargin));

  auto balloon = Image::Allocate(rect().size(), kBalloonColor);
  auto text = RenderTextBlock(
      text_rect.size(), text_,
      {.font = Screen().font, .color = kBlack, .flags = text_block::kWrap | text_block::kCentre});
  if (!balloon || !text) return EFI_OUT_OF_RESOURCES;
  AddOneShotLayer(rect().origin(), std::move(*balloon), Faded(fade_steps_ * kBalloonFadeStep));
  AddOneShotLayer(text_rect.origin(), std::move(*text), Faded(fade_steps_ * kTextFadeStep));
  return EFI_SUCCESS;
}

EFI_STATUS Tooltip::HandleAction(ActionRecord& action) {
  if (text_.empty()) return EFI_UNSUPPORTED;
  const PointerState& pointer = LastPointerState();
  bool changed = false;
  if (fade_steps_ == kFadeSteps) {
    text_.clear();
    changed = true;
  } else if (MouseInterface() && IsPointInRect(rect(), {pointer.x, pointer.y})) {
    changed = !std::exchange(held_, true);
    fade_steps_ = 0;
  } else {
    held_ = false;
    changed = action.is_tick() && FadeOneTick();
  }
  // Consuming asks for a redraw; a key is left to whoever it is meant for.
  return changed && !action.is_key() ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

bool Tooltip::FadeOneTick() {
  if (fade_delay_ > 0) {
    --fade_delay_;
    return false;
  }
  if (!std::exchange(fade_phase_, true)) return false;
  ++fade_steps_;
  return true;
}

Tooltip& SharedTooltip() { return UiState<Tooltip>(); }

}  // namespace parlen
