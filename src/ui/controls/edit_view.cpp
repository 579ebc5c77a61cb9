#include "ui/controls/edit_view.h"

#include <algorithm>
#include <vector>

#include "graphics/screen.h"
#include "graphics/text/edit_field.h"
#include "graphics/text/font.h"
#include "graphics/text/text_block.h"

namespace parlen {
namespace {

constexpr char16_t kMaskChar = u'*';

}  // namespace

std::u16string EditView::ShownText() const {
  return masked_ ? std::u16string(buffer_.text().size(), kMaskChar)
                 : std::u16string(buffer_.text());
}

int EditView::Room(Rect field) const { return std::max(field.width - 2 * TextInset(), 0); }

std::u16string_view EditView::VisiblePart(std::u16string_view text, int room) const {
  const std::u16string_view shown = text.substr(std::min(first_visible_, text.size()));
  return shown.substr(0, GetTextFitIndex(shown, Screen().font, room));
}

int EditView::TextInset() const {
  return look_ == Look::kPicture ? Layout().edit_text_inset : Layout().edit_box_text_x;
}

EFI_STATUS EditView::DrawActive(Rect field, uint8_t attribute) {
  const FontSize font = Screen().font;
  const std::u16string text = ShownText();
  const std::vector<int> offsets = MeasureChars(text, font);
  const int room = Room(field);
  // The first character from which the text up to `end` fits.
  const auto start_for = [&](size_t end) -> size_t {
    return std::lower_bound(offsets.begin(), offsets.end(), offsets[end] - room) - offsets.begin();
  };
  const size_t caret = buffer_.caret();
  first_visible_ = std::min({first_visible_, caret, start_for(text.size())});
  first_visible_ = std::max(first_visible_, start_for(caret));

  return DrawEditField(
      field, VisiblePart(text, room),
      {.font = font,
       .focused = buffer_.editing(),
       .editing = buffer_.editing(),
       .caret = blink_phase_ ? std::optional(caret - first_visible_) : std::nullopt,
       .image_style = look_ == Look::kPicture,
       .attribute = attribute});
}

EFI_STATUS EditView::DrawIdle(Rect field, uint8_t attribute) {
  blink_phase_ = false;
  const FontSize font = Screen().font;
  return DrawEditField(field,
                       CutWithEllipsis(ShownText(), font, field.width - Layout().value_text_inset),
                       {.font = font,
                        .editing = true,
                        .image_style = look_ == Look::kPicture,
                        .attribute = attribute});
}

size_t EditView::IndexAt(Rect field, int x) const {
  const std::u16string text = ShownText();
  const size_t first = std::min(first_visible_, text.size());
  const FontSize font = Screen().font;
  const int origin =
      field.x + (look_ == Look::kPicture
                     ? CentredTextX(field.width, VisiblePart(text, Room(field)), font)
                     : TextInset());
  return first + CharIndexAtX(text.substr(first), font, origin, std::max(x, origin));
}

bool EditView::Tick() {
  if (--blink_countdown_ > 0) return false;
  blink_countdown_ = kBlinkTicks;
  blink_phase_ = !blink_phase_;
  return true;
}

}  // namespace parlen
