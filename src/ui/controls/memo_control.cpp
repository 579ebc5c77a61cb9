#include "ui/controls/memo_control.h"

#include <algorithm>

#include "browser/question.h"
#include "graphics/screen.h"
#include "graphics/text/formatted_text.h"
#include "platform/hii_strings.h"
#include "ui/graphical_ui.h"
#include "ui/simple_layers.h"
#include "ui/text_tags.h"

namespace parlen {
namespace {

constexpr int kPictureDrop = 19;
constexpr int kOneLineHeight = 19;  // A box no taller than a line never scrolls.
constexpr std::u16string_view kSeparatorText = u"STR_LINE";

}  // namespace

EFI_STATUS MemoControl::Initialize(const ControlInfo& info) {
  SetText(info.handle, GetTitleStringId(info.opcode));
  return ControlBase::Initialize(info);
}

void MemoControl::SetText(EFI_HII_HANDLE package, EFI_STRING_ID id) {
  package_ = package;
  text_id_ = id;
  literal_text_.clear();
}

void MemoControl::SetText(std::u16string text) {
  text_id_ = 0;
  literal_text_ = std::move(text);
}

std::u16string MemoControl::Text() const {
  return text_id_ != 0 ? GetHiiString(package_, text_id_) : literal_text_;
}

bool MemoControl::IsSubtitleRow() const {
  return frame_type() == FrameType::kMain && info().opcode.Is(EFI_IFR_SUBTITLE_OP);
}

FontSize MemoControl::Font() const { return font_.value_or(Screen().font); }

int MemoControl::CountLines(std::u16string_view text, int width) const {
  return static_cast<int>(WrapTextToWidth(text, Font(), width, indent_).size());
}

int MemoControl::VisibleLines() const { return std::max(rect().height / Font().line_height(), 1); }

bool MemoControl::scroll_bar_shown() const {
  return rect().height > kOneLineHeight && std::ssize(lines_) > VisibleLines();
}

int MemoControl::GetMemoHeight(int width) const {
  return CountLines(Text(), width) * Font().line_height();
}

void MemoControl::SetDimensions(Size size) {
  if (IsSubtitleRow()) {
    const int rows = std::max(CountLines(Text(), size.width), 1);
    size.height = (size.height + Layout().item_bottom_margin) * rows;
  }
  ControlBase::SetDimensions(size);
}

Color MemoControl::TextColor(ControlState state) const {
  if (text_color_) return *text_color_;
  if (CurrentFocusArea() == FocusArea::kHelp || pointer_active_) return kFocusedTextColor;
  return state == ControlState::kGrayed ? kDimTextColor : kWhite;
}

EFI_STATUS MemoControl::Draw() {
  const ControlState state = Condition();
  if (!IsVisible(state)) return EFI_UNSUPPORTED;
  const std::u16string text(WithoutItemTag(Text()));
  const bool is_help = frame_type() == FrameType::kHelp;
  if (!IsSubtitleRow()) WrapMemoText(text);
  if (text.empty()) return EFI_NOT_FOUND;
  if (text == kSeparatorText) return AddSeparatorLayer(rect());

  // Only the frame is erased between draws, so a picture must not reach beyond it.
  const Rect frame = info().opcode || is_help ? Layout().frame_rect(frame_type()) : rect();
  const Point corner{rect().x, rect().y + kPictureDrop};
  const Rect picture{corner.x, corner.y, frame.right() - corner.x, frame.bottom() - corner.y};
  if (const EFI_STATUS status = AddFfsGuidImageLayer(picture, text); status != EFI_UNSUPPORTED) {
    return status;
  }

  if (!IsSubtitleRow()) return DrawLines(TextColor(state));
  return DrawFormattedText(rect(), text,
                           {.font = Font(),
                            .color = TextColor(state),
                            .flags = text_block::kWrap | text_block::kEllipsis});
}

void MemoControl::WrapMemoText(std::u16string text) {
  if (text == wrapped_text_) return;
  wrapped_text_ = std::move(text);
  const size_t previous_count = lines_.size();
  lines_ = WrapTextToWidth(wrapped_text_, Font(), rect().width, indent_);
  if (scroll_bar_shown()) {
    const int width = rect().width - Layout().scroll_bar_width;
    lines_ = WrapTextToWidth(wrapped_text_, Font(), width, indent_);
  } else {
    pointer_active_ = false;
  }
  ScrollTo(lines_.size() < previous_count ? 0 : first_line_);
}

EFI_STATUS MemoControl::DrawLines(Color color) {
  Rect area = rect();
  std::span<const std::u16string> lines = lines_;
  if (scroll_bar_shown()) {
    if (!scroll_bar_) {
      scroll_bar_ =
          std::make_unique<ScrollBar>([this](const auto& what) { OnMemoScrollBar(what); });
    }
    area.width -= Layout().scroll_bar_width;
    scroll_bar_->SetRect(scroll_bar_rect_.value_or(
        Rect{area.right(), area.y, Layout().scroll_bar_width, area.height}));
    scroll_bar_->SetView(first_line_, first_line_ + VisibleLines() - 1,
                         static_cast<int>(lines.size()));
    scroll_bar_->Draw();
  }
  lines = lines.subspan(first_line_, std::min<size_t>(lines.size(), VisibleLines()));
  return DrawFormattedText(
      area, lines, {.font = Font(), .color = color, .flags = text_block::kWrap | text_block::kTop});
}

void MemoControl::ScrollTo(int line) {
  first_line_ = std::max(std::min(line, static_cast<int>(lines_.size()) - VisibleLines()), 0);
}

EFI_STATUS MemoControl::MemoKeyScroll(const ActionRecord& action) {
  if (!scroll_bar_shown()) return EFI_UNSUPPORTED;
  const UiAction code = action.Code();
  if (code == UiAction::kUp) ScrollTo(first_line_ - 1);
  if (code == UiAction::kDown) ScrollTo(first_line_ + 1);
  return EFI_SUCCESS;
}

void MemoControl::OnMemoScrollBar(const ScrollNotification& notification) {
  ScrollTo(notification.FirstUnit(first_line_, VisibleLines(), std::ssize(lines_)));
}

EFI_STATUS MemoControl::HandleAction(ActionRecord& action) {
  if (action.is_pointer()) return HandlePointer(action);
  return action.is_tick() && CountRefreshTick() ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS MemoControl::HandlePointer(ActionRecord& action) {
  if (!scroll_bar_ || !scroll_bar_shown()) return EFI_UNSUPPORTED;
  // A bar placed by the owner may reach beyond the text.
  const bool inside = action.IsPointerIn(rect()) || action.IsPointerIn(scroll_bar_->rect());
  if (!inside && !pointer_active_) return EFI_UNSUPPORTED;
  scroll_bar_->HandleAction(action);
  pointer_active_ = inside || scroll_bar_->dragging();
  return EFI_SUCCESS;
}

}  // namespace parlen
