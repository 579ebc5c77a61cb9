#include "ui/controls/memo_control.h"

#include <algorithm>

#include "browser/question.h"
#include "graphics/screen.h"
#include "graphics/text/formatted_text.h"
#include "platform/hii_strings.h"
#include "ui/graphical_ui.h"
#include "ui/simple_layers.h"

namespace parlen {
namespace {

constexpr Color kGrayedMemoColor = 0x828282;
constexpr int kPictureDrop = 19;
constexpr std::u16string_view kSeparatorText = u"STR_LINE";
constexpr std::u16string_view kItemTag = u"HLVGUID:";

// The tag, its GUID and one separator choose an item's icon, and are not for reading.
void RemoveItemTag(std::u16string& text) {
  if (text.starts_with(kItemTag)) text.erase(0, kItemTag.size() + kGuidTextLength + 1);
}

int CountLines(std::u16string_view text, int width) {
  return static_cast<int>(WrapTextToWidth(text, Screen().font, width).size());
}

}  // namespace

EFI_STATUS MemoControl::Initialize(const ControlInfo& info) {
  SetText(info.handle, GetTitleStringId(info.opcode));
  refresh_countdown_ = info.refresh_ticks;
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

int MemoControl::VisibleLines() const {
  return std::max(rect().height / Screen().line_height(), 1);
}

int MemoControl::GetMemoHeight(int width) const {
  return CountLines(Text(), width) * Screen().line_height();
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
  return state == ControlState::kGrayed ? kGrayedMemoColor : kWhite;
}

EFI_STATUS MemoControl::Draw() {
  const ControlState state = Condition();
  if (!IsVisible(state)) return EFI_UNSUPPORTED;
  std::u16string text = Text();
  RemoveItemTag(text);
  const bool is_help = frame_type() == FrameType::kHelp;
  if (is_help) WrapHelpText(text);
  if (text.empty()) return EFI_NOT_FOUND;
  if (text == kSeparatorText) return AddSeparatorLayer(rect());

  // Only the frame is erased between draws, so a picture must not reach beyond it.
  const Rect frame = info().opcode || is_help ? Layout().frame_rect(frame_type()) : rect();
  const Point corner{rect().x, rect().y + kPictureDrop};
  const Rect picture{corner.x, corner.y, frame.right() - corner.x, frame.bottom() - corner.y};
  if (const EFI_STATUS status = AddFfsGuidImageLayer(picture, text); status != EFI_UNSUPPORTED) {
    return status;
  }

  if (is_help) return DrawHelpText(TextColor(state));
  TextStyle style{.font = Screen().font, .color = TextColor(state), .flags = text_block::kWrap};
  if (IsSubtitleRow()) {
    style.flags |= text_block::kEllipsis;
    return DrawFormattedText(rect(), text, style);
  }
  TextLines lines = WrapTextToWidth(text, style.font, rect().width);
  lines.resize(std::min<size_t>(lines.size(), VisibleLines()));
  style.flags |= text_block::kTop;
  return DrawFormattedText(rect(), lines, style);
}

void MemoControl::WrapHelpText(std::u16string text) {
  if (text == wrapped_text_) return;
  wrapped_text_ = std::move(text);
  const size_t previous_count = lines_.size();
  lines_ = WrapTextToWidth(wrapped_text_, Screen().font, rect().width);
  if (scroll_bar_shown()) {
    const int width = rect().width - Layout().scroll_bar_width;
    lines_ = WrapTextToWidth(wrapped_text_, Screen().font, width);
  } else {
    pointer_active_ = false;
  }
  ScrollTo(lines_.size() < previous_count ? 0 : first_line_);
}

EFI_STATUS MemoControl::DrawHelpText(Color color) {
  Rect area = rect();
  std::span<const std::u16string> lines = lines_;
  if (scroll_bar_shown()) {
    if (!scroll_bar_) {
      scroll_bar_ = std::make_unique<ScrollBar>([this](const auto& what) { OnScrollBar(what); });
    }
    area.width -= Layout().scroll_bar_width;
    scroll_bar_->SetRect({area.right(), area.y, Layout().scroll_bar_width, area.height});
    scroll_bar_->SetView(first_line_, first_line_ + VisibleLines() - 1,
                         static_cast<int>(lines.size()));
    scroll_bar_->Draw();
    lines = lines.subspan(first_line_, VisibleLines());
  }
  return DrawFormattedText(
      area, lines,
      {.font = Screen().font, .color = color, .flags = text_block::kWrap | text_block::kTop});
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

void MemoControl::OnScrollBar(const ScrollNotification& notification) {
  if (notification.track_length == 0) return;
  const auto line_at = [&](int pixel) {
    return static_cast<int>(std::ssize(lines_) * pixel / notification.track_length);
  };
  switch (notification.code) {
    case ScrollCode::kUpArrow:
      return ScrollTo(first_line_ - 1);
    case ScrollCode::kDownArrow:
      return ScrollTo(first_line_ + 1);
    case ScrollCode::kThumbTop:
      return ScrollTo(line_at(notification.value));
    case ScrollCode::kThumbBottom:
      return ScrollTo(line_at(notification.value - notification.thumb_length) + 1);
    case ScrollCode::kThumbAtEnd:
      return ScrollTo(line_at(notification.value) - VisibleLines() + 1);
  }
}

EFI_STATUS MemoControl::HandleAction(ActionRecord& action) {
  if (action.is_pointer()) return HandlePointer(action);
  if (!action.is_tick() || refresh_countdown_ == 0 || --refresh_countdown_ > 0) {
    return EFI_UNSUPPORTED;
  }
  refresh_countdown_ = info().refresh_ticks;
  return EFI_SUCCESS;
}

EFI_STATUS MemoControl::HandlePointer(ActionRecord& action) {
  if (!scroll_bar_ || !scroll_bar_shown()) return EFI_UNSUPPORTED;
  const bool inside = action.IsPointerIn(rect());
  if (!inside && !pointer_active_) return EFI_UNSUPPORTED;
  scroll_bar_->HandleAction(action);
  pointer_active_ = inside || scroll_bar_->dragging();
  return EFI_SUCCESS;
}

}  // namespace parlen
