#include "board/memory_timing/timing_screen.h"

#include <algorithm>
#include <vector>

#include "graphics/effects.h"
#include "graphics/image_files.h"
#include "graphics/screen.h"
#include "graphics/shapes.h"
#include "graphics/text/font.h"
#include "graphics/text/text_image.h"
#include "graphics/text/word_wrap.h"
#include "platform/hii_strings.h"
#include "platform/print.h"
#include "resources/file_guids.h"
#include "resources/string_ids.h"
#include "uefi/services.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/graphical_ui.h"
#include "ui/modal_loop.h"

namespace parlen {

// The places that differ between the two layouts.
struct MemoryTimingScreen::Metrics {
  Point margin;
  int description_width;
  int balloon_left_inset;
  int balloon_right_extra;
  int balloon_top_inset;
  int balloon_bottom_extra;
  int balloon_inner_margin;
  Point slot_button;
};

namespace {

constexpr MemoryTimingScreen::Metrics kSmallMetrics{{10, 10}, 530, 10, 15, 10, 15, 8, {10, 15}};
constexpr MemoryTimingScreen::Metrics kLargeMetrics{{20, 20}, 440, 10, 15, 10, 15, 8, {10, 15}};

constexpr FontSize kFont{16, 16};
constexpr int kRowPitch = 22;
constexpr int kColumnWidth = 90;
constexpr int kCellHeight = 28;
constexpr Rect kGrid{78, 208, 450, 308};
constexpr Rect kHeaders{78, 185, 450, 19};
constexpr int kHeaderHeight = 22;
constexpr Size kCursor{88, 26};
constexpr int kCursorTop = 207;
constexpr int kCursorTextRight = 3;
constexpr int kCursorTextTop = 8;
constexpr int kCellRight = 164;
constexpr int kCellTextTop = 215;
constexpr int kRowNameX = 13;
constexpr int kModuleTextX = 260;
constexpr int kLabelX = 15;
constexpr Point kTitle{130, 30};
constexpr std::array<int, 3> kModuleTextRows = {60, 91, 123};
constexpr std::array<size_t, 3> kShownModuleTexts = {1, 3, 7};  // Size, bandwidth, SPD extension.
constexpr int kListTop = 30;
constexpr int kListPad = 10;
constexpr int kListTextX = 30;
// The slot button's picture draws its arrow from this column on; the label keeps a band clear of
// the arrow and of the face's left edge.
constexpr int kSlotArrowLeft = 91;
constexpr int kSlotLabelBand = 8;
constexpr int kDescriptionReserve = 100;
constexpr int kBalloonLeft = 3;
constexpr int kBalloonAboveBottom = 45;
constexpr int kCheckMarkLift = 2;
constexpr int kHeaderCheckTop = 177;

constexpr Color kLabelGrey = 0x989898;
constexpr Color kHeaderOrange = 0xF06000;
constexpr Color kCursorGrey = 0xA0A0A0;
constexpr Color kListColour = 0x4D4E4E;
constexpr Color kListHighlight = 0x908F8F;
constexpr Color kBalloonTint = 0x9C7D00;
constexpr Color kBalloonFill = 0x3D3103;
constexpr uint8_t kListAlpha = 204;
constexpr Size kBalloonBlur{3, 3};

bool IsFullHd(Size canvas) {
  return canvas.width == 1920 && (canvas.height == 1080 || canvas.height == 1200);
}

void BlendText(Surface surface, Point at, std::u16string_view text, Color color) {
  const TextImage image = RenderTextToImage(text, kFont, color);
  BlendRectToBuffer(surface, at, image.image);
}

void BlendTextRightAligned(Surface surface, int right, int y, std::u16string_view text,
                           Color color) {
  BlendText(surface, {right - GetTextWidth(text, kFont), y}, text, color);
}

// Centred across `width` from `x`, and down in a row of `height` from `y`.
void BlendTextCentred(Surface surface, Rect area, std::u16string_view text, Color color) {
  const TextImage image = RenderTextToImage(text, kFont, color);
  BlendRectToBuffer(surface, area.Centred(image.image.size()).origin(), image.image);
}

Image CopyOf(const Image& image) {
  Image copy = image.Clone();
  copy.per_pixel_alpha = image.per_pixel_alpha;
  return copy;
}

}  // namespace

MemoryTimingScreen::MemoryTimingScreen(MemoryModules modules)
    : metrics_(IsFullHd(Screen().canvas) ? kLargeMetrics : kSmallMetrics),
      modules_(std::move(modules)) {
  SetTitle(GetOwnString(strings::kTimingbench));
  background_.image = LoadImageFromFv(files::kTimingBackground);
  background_.blend.key_transparent = false;
  Place();
  slot_button_.SetFaces({files::kTimingSlotButton, files::kTimingSlotButtonHot}, {110, 28});
  // One size for every slot's label, in the button and in its list, that keeps the longest clear
  // of the arrow and of the list's edge.
  std::vector<std::u16string> labels;
  for (size_t slot = 0; slot < modules_.populated.size(); ++slot) labels.push_back(SlotLabel(slot));
  const int button_height = slot_button_.rect().height;
  const Rect label_area{kSlotLabelBand, 0, kSlotArrowLeft - 2 * kSlotLabelBand, button_height};
  const int list_room = slot_button_.rect().width - kListTextX - kSlotLabelBand;
  slot_font_ = FitFontToWidth(labels, kFont, std::min(label_area.width, list_room));
  slot_button_.SetFont(slot_font_);
  slot_button_.SetTextArea(label_area);
  slot_button_.SetPosition(origin() + metrics_.slot_button);
  slot_button_.SetCallback([this](ActionRecord&) {
    if (modules_.populated.empty()) return;
    focus_ = Focus::kSlots;
    list_open_ = true;
    highlighted_ = selected_;
  });
  const LayoutMetrics& layout = Layout();
  ok_button_.SetFaces(layout.dialog_button_images,
                      {layout.message_button_width, layout.message_button_row_height});
  ok_button_.SetFont(kFont);
  ok_button_.SetText(GetOwnString(strings::kTimingOk));
  ok_button_.SetPosition({origin().x + background_.image.width() - layout.message_button_width,
                          origin().y + background_.image.height() + metrics_.margin.y});
  ok_button_.SetCallback([this](ActionRecord&) { Confirm(); });
  cursor_ = LoadImageFromFv(files::kTimingCursor);
  check_ = LoadImageFromFv(files::kTimingCheckMark);
  description_ = GetOwnString(strings::kTimingDescription);
  balloon_text_ =
      u"    " + description_ + u"\n    " + GetOwnString(strings::kTimingDescriptionMore) + u"\n";
  // The line shows what fits; the balloon shows it whole.
  const int room = metrics_.description_width - kDescriptionReserve;
  if (GetTextWidth(description_, kFont) > room) {
    const size_t fits = GetTextFitIndex(description_, kFont, room);
    description_ = description_.substr(0, fits > 3 ? fits - 3 : 0) + u"...";
  }
}

const TimingSlot* MemoryTimingScreen::CurrentSlot() const {
  return selected_ < modules_.populated.size() ? &modules_.populated[selected_] : nullptr;
}

void MemoryTimingScreen::Place() {
  const LayoutMetrics& layout = Layout();
  const Size picture = background_.image.size();
  const Point margin = metrics_.margin;
  const Size size{picture.width + 2 * margin.x + layout.popup_panel_left + layout.popup_panel_right,
                  picture.height + 3 * margin.y + layout.message_button_row_height +
                      layout.popup_panel_top + layout.popup_panel_bottom +
                      layout.popup_title_bar_height};
  const Size canvas = Screen().canvas;
  SetRect(Rect::At({(canvas.width - size.width) / 2, (canvas.height - size.height) / 2}, size));
  background_.position = {
      rect().x + layout.popup_panel_left + margin.x,
      rect().y + layout.popup_title_bar_height + layout.popup_panel_top + margin.y};
  const int line = Screen().line_height();
  description_rect_ = {
      origin().x,
      origin().y + picture.height + (layout.message_button_row_height + 2 * margin.y - line) / 2,
      metrics_.description_width, line};
}

std::u16string MemoryTimingScreen::SlotLabel(size_t slot) const {
  static constexpr std::array<std::u16string_view, 8> kNames = {u"A1", u"A2", u"B1", u"B2",
                                                                u"C1", u"C2", u"D1", u"D2"};
  const std::u16string prefix = GetOwnString(strings::kTimingSlot);
  if (slot >= modules_.populated.size()) return {};
  const uint16_t index = modules_.populated[slot].index;
  return index < kNames.size() ? UnicodeSPrint(u"%s %s", prefix, kNames[index])
                               : UnicodeSPrint(u"%s%d", prefix, index);
}

// The labels and names are part of the picture from the first draw on.
void MemoryTimingScreen::DrawOnce() {
  drawn_once_ = true;
  Surface picture = background_.image;
  BlendText(picture, kTitle, GetOwnString(strings::kMemorySlotSelection), kLabelGrey);
  const std::array<EFI_STRING_ID, 3> labels = {strings::kModuleSize, strings::kMaxBandwidth,
                                               strings::kSpdExtension};
  for (size_t index = 0; index < labels.size(); ++index) {
    BlendText(picture, {kLabelX, kModuleTextRows[index]}, GetOwnString(labels[index]), kLabelGrey);
  }
  for (size_t column = 0; column < kTimingColumns; ++column) {
    BlendTextCentred(picture,
                     {kHeaders.x + kColumnWidth * static_cast<int>(column), kHeaders.y,
                      kColumnWidth, kHeaderHeight},
                     modules_.column_names[column], kLabelGrey);
  }
  for (size_t row = 0; row < kTimingRows; ++row) {
    BlendText(picture, {kRowNameX, kCellTextTop + kCellHeight * static_cast<int>(row)},
              modules_.row_names[row], kLabelGrey);
  }
  grid_.image = background_.image.Clone();
  grid_.position = background_.position;
  grid_.blend.key_transparent = false;
  const int row_height = Layout().item_top_margin + kRowPitch;
  const Size list{slot_button_.rect().width,
                  row_height * static_cast<int>(modules_.populated.size()) + 2 * kListPad};
  if (auto image = Image::Allocate(list, kListColour)) list_ = std::move(*image);
}

EFI_STATUS MemoryTimingScreen::Draw() {
  if (const EFI_STATUS status = PopupWindow::Draw(); Failed(status)) return status;
  if (!drawn_once_) DrawOnce();
  const size_t wanted = list_open_ ? highlighted_ : selected_;
  if (wanted < modules_.populated.size() && shown_slot_ != wanted) DrawSlotDetails(wanted);
  ShowLayerOnTop(grid_);
  slot_button_.SetDisabled(list_open_);
  slot_button_.SetText(SlotLabel(selected_));
  slot_button_.SetFocus(focus_ == Focus::kSlots && !list_open_);
  slot_button_.Draw();
  ok_button_.SetFocus(focus_ == Focus::kOk);
  ok_button_.Draw();
  if (CurrentSlot()) {
    if (focus_ == Focus::kHeaders && CurrentSlot()->column_present[column_]) DrawHeader();
    if (cursor_shown_) DrawTimingCursor();
    DrawChecks();
    if (list_open_) DrawSlotList();
  }
  DrawDescription();
  if (balloon_requested_) {
    DrawBalloon();
  } else if (balloon_shown_) {
    saved_screen_.reset();
  }
  balloon_shown_ = balloon_requested_;
  return EFI_SUCCESS;
}

void MemoryTimingScreen::DrawSlotDetails(size_t slot) {
  shown_slot_ = slot;
  const TimingSlot& values = modules_.populated[slot];
  // The values lie on a fresh copy of the picture, so that their edges blend as on the picture.
  grid_.image = background_.image.Clone();
  Surface grid = grid_.image;
  for (size_t index = 0; index < kShownModuleTexts.size(); ++index) {
    const std::u16string_view text = values.module_texts[kShownModuleTexts[index]];
    if (!text.empty()) BlendText(grid, {kModuleTextX, kModuleTextRows[index]}, text, kWhite);
  }
  for (size_t column = 0; column < kTimingColumns; ++column) {
    if (!values.column_present[column]) continue;
    for (size_t row = 0; row < kTimingRows; ++row) {
      BlendTextRightAligned(grid, kCellRight + kColumnWidth * static_cast<int>(column),
                            kCellTextTop + kCellHeight * static_cast<int>(row),
                            values.texts[column][row], kWhite);
    }
  }
  grid_.pending = true;
}

void MemoryTimingScreen::DrawHeader() const {
  const std::u16string_view name = modules_.column_names[column_];
  const Rect area = PictureRect({kHeaders.x + kColumnWidth * static_cast<int>(column_), kHeaders.y,
                                 kColumnWidth, kHeaderHeight});
  auto header = Image::Allocate(area.size(), kBlack);
  if (!header) return;
  CopyRectFromBuffer(background_.image, area.origin() - origin(), *header);
  BlendTextCentred(*header, header->bounds(), name, kHeaderOrange);
  AddOneShotLayer(area.origin(), std::move(*header), {.key_transparent = false});
  const int extra = column_ >= 3 ? 1 : kCheckMarkLift;
  const int x = area.x + (kColumnWidth - GetTextWidth(name, kFont)) / 2 - check_.width() + extra;
  AddOneShotLayer({x, origin().y + kHeaderCheckTop}, CopyOf(check_));
}

void MemoryTimingScreen::DrawTimingCursor() const {
  const TimingSlot& slot = *CurrentSlot();
  if (!slot.HasCell(column_, row_)) return;
  Image cursor = CopyOf(cursor_);
  if (cursor.empty()) {
    auto box = Image::Allocate(kCursor, kCursorGrey);
    if (!box) return;
    cursor = std::move(*box);
  }
  BlendTextRightAligned(cursor, cursor.width() - kCursorTextRight, kCursorTextTop,
                        slot.texts[column_][row_], kBlack);
  AddOneShotLayer(origin() + Point{kGrid.x + kColumnWidth * static_cast<int>(column_),
                                   kCursorTop + kCellHeight * static_cast<int>(row_)},
                  std::move(cursor));
}

void MemoryTimingScreen::DrawChecks() const {
  const TimingSlot& slot = *CurrentSlot();
  for (size_t row = 0; row < kTimingRows; ++row) {
    const TimingChoice& entry = choices_[row];
    if (!choices_.IsChosen(slot, entry.column, row) || !slot.HasCell(entry.column, row)) continue;
    AddOneShotLayer(origin() + Point{kGrid.x + kColumnWidth * entry.column,
                                     kGrid.y + kCellHeight * static_cast<int>(row) +
                                         (kCellHeight - check_.height()) / 2},
                    CopyOf(check_));
  }
}

void MemoryTimingScreen::DrawSlotList() const {
  const int row_height = Layout().item_top_margin + kRowPitch;
  const Point list_at = slot_button_.rect().origin() + Point{0, kListTop};
  Image list = CopyOf(list_);
  for (size_t slot = 0; slot < modules_.populated.size(); ++slot) {
    const Rect row{kListTextX, kListPad + row_height * static_cast<int>(slot), list.width(),
                   row_height};
    const TextImage label = RenderTextToImage(SlotLabel(slot), slot_font_, kWhite);
    BlendRectToBuffer(list, {row.x, row.y + (row.height - label.height()) / 2}, label.image);
  }
  AddOneShotLayer(list_at, std::move(list), {.key_transparent = false, .global_alpha = kListAlpha});
  auto highlight = Image::Allocate({list_.width() - 2, row_height}, kListHighlight);
  if (!highlight) return;
  const TextImage label = RenderTextToImage(SlotLabel(highlighted_), slot_font_, kBlack);
  BlendRectToBuffer(*highlight, {kListTextX - 1, (row_height - label.height()) / 2}, label.image);
  AddOneShotLayer(list_at + Point{1, kListPad + row_height * static_cast<int>(highlighted_)},
                  std::move(*highlight), {.key_transparent = false});
}

void MemoryTimingScreen::DrawDescription() const {
  TextImage text = RenderTextToImage(description_, kFont, kWhite);
  const Point at{description_rect_.x,
                 description_rect_.y + (description_rect_.height - text.height()) / 2};
  AddOneShotLayer(at, std::move(text.image));
}

void MemoryTimingScreen::DrawBalloon() {
  const Metrics& m = metrics_;
  const TextLines lines = WrapTextToWidth(balloon_text_, kFont, m.description_width);
  const int line = Screen().line_height();
  const Size size{m.description_width + 4 * m.balloon_inner_margin + m.balloon_left_inset +
                      m.balloon_right_extra,
                  static_cast<int>(lines.size()) * line + 4 * m.balloon_inner_margin +
                      m.balloon_top_inset + m.balloon_bottom_extra};
  const Rect area = Rect::At(
      {rect().x + m.margin.x - kBalloonLeft, rect().bottom() - kBalloonAboveBottom - size.height},
      size);
  if (!balloon_shown_ || !saved_screen_) saved_screen_ = SaveScreenRect(area);
  if (!saved_screen_) return;
  Image balloon = saved_screen_->image.Clone();
  const Rect tint{m.balloon_left_inset, m.balloon_top_inset,
                  size.width - m.balloon_left_inset - m.balloon_right_extra,
                  size.height - m.balloon_top_inset - m.balloon_bottom_extra};
  FillRect(balloon, tint, kBalloonTint);
  FillRect(balloon, tint.Inset(m.balloon_inner_margin), kBalloonFill);
  BoxBlur(balloon, kBalloonBlur);
  DrawFrameEdge(balloon);
  DrawFrameShadow(balloon);
  AddOneShotLayer(saved_screen_->position, std::move(balloon), {.key_transparent = false});
  const Point text_at = area.origin() + Point{m.balloon_left_inset + 2 * m.balloon_inner_margin,
                                              m.balloon_top_inset + 2 * m.balloon_inner_margin};
  for (size_t index = 0; index < lines.size(); ++index) {
    TextImage text = RenderTextToImage(lines[index], kFont, kWhite);
    AddOneShotLayer(text_at + Point{0, line * static_cast<int>(index)}, std::move(text.image));
  }
}

EFI_STATUS MemoryTimingScreen::HandleAction(ActionRecord& action) {
  balloon_requested_ = false;
  if (const EFI_STATUS status = PopupWindow::HandleAction(action);
      status == EFI_SUCCESS || status == EFI_ABORTED) {
    return status;
  }
  if (list_open_ && focus_ == Focus::kSlots) return HandleList(action);
  const bool consumed = !Failed(ok_button_.HandleAction(action));
  if (finished_) return EFI_ABORTED;
  if (consumed || !Failed(slot_button_.HandleAction(action))) return EFI_SUCCESS;
  if (action.is_pointer()) return HandlePointer(action);
  if (!action.is_key()) return EFI_UNSUPPORTED;
  const UiAction code = action.Code();
  if (code == UiAction::kEscape) return EFI_ABORTED;
  HandleKey(code);
  if (focus_ != Focus::kOutside) last_focus_ = focus_;
  return EFI_SUCCESS;
}

EFI_STATUS MemoryTimingScreen::HandleList(ActionRecord& action) {
  const size_t last = modules_.populated.size() - 1;
  const UiAction code = action.Code();
  if (action.is_pointer()) {
    if (code == UiAction::kEscape) {
      list_open_ = false;
      return EFI_SUCCESS;
    }
    const int row_height = Layout().item_top_margin + kRowPitch;
    const Point list_at = slot_button_.rect().origin() + Point{0, kListTop + kListPad};
    for (size_t slot = 0; slot <= last; ++slot) {
      const Rect row = Rect::At(list_at + Point{0, row_height * static_cast<int>(slot)},
                                {list_.width(), row_height});
      if (!action.IsPointerIn(row)) continue;
      const bool moved = highlighted_ != slot;
      highlighted_ = slot;
      if (code != UiAction::kPointerPress) return moved ? EFI_SUCCESS : EFI_UNSUPPORTED;
      selected_ = slot;
      list_open_ = false;
      return EFI_SUCCESS;
    }
    return EFI_UNSUPPORTED;
  }
  if (!action.is_key()) return EFI_UNSUPPORTED;
  switch (code) {
    case UiAction::kUp:
    case UiAction::kDecrease:
      highlighted_ = highlighted_ > 0 ? highlighted_ - 1 : 0;
      return EFI_SUCCESS;
    case UiAction::kDown:
    case UiAction::kIncrease:
      highlighted_ = std::min(highlighted_ + 1, last);
      return EFI_SUCCESS;
    case UiAction::kSelect:
      selected_ = highlighted_;
      list_open_ = false;
      return EFI_SUCCESS;
    case UiAction::kEscape:
      list_open_ = false;
      return EFI_SUCCESS;
    default:
      return EFI_UNSUPPORTED;
  }
}

EFI_STATUS MemoryTimingScreen::HandlePointer(ActionRecord& action) {
  const UiAction code = action.Code();
  if (code == UiAction::kEscape) return EFI_ABORTED;
  const TimingSlot* slot = CurrentSlot();
  const Point at = action.position() - origin();
  const auto column = [&] { return static_cast<size_t>((at.x - kGrid.x) / kColumnWidth); };
  if (slot && IsPointInRect(kGrid, at)) {
    focus_ = Focus::kGrid;
    column_ = column();
    row_ = static_cast<size_t>((at.y - kGrid.y) / kCellHeight);
    cursor_shown_ = true;
    if (code == UiAction::kPointerPress) choices_.ToggleCell(*slot, column_, row_);
    last_focus_ = focus_;
    return EFI_SUCCESS;
  }
  const bool cursor_was_shown = std::exchange(cursor_shown_, false);
  if (slot && IsPointInRect(kHeaders, at)) {
    focus_ = Focus::kHeaders;
    column_ = column();
    if (code == UiAction::kPointerPress) choices_.ToggleColumn(*slot, column_);
  } else if (IsPointInRect(description_rect_, action.position())) {
    focus_ = Focus::kDescription;
    balloon_requested_ = true;
  } else {
    focus_ = Focus::kOutside;
    return last_focus_ == Focus::kDescription || cursor_was_shown ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }
  last_focus_ = focus_;
  return EFI_SUCCESS;
}

void MemoryTimingScreen::HandleKey(UiAction code) {
  const TimingSlot* slot = CurrentSlot();
  if (!slot && code != UiAction::kNextField) return;
  const size_t last = modules_.populated.size() - 1;
  switch (code) {
    case UiAction::kLeft:
    case UiAction::kRight:
      MoveColumn(code == UiAction::kLeft ? -1 : 1);
      list_open_ = false;
      if (focus_ != Focus::kHeaders) {
        focus_ = Focus::kGrid;
        cursor_shown_ = true;
      }
      break;
    case UiAction::kUp:
      if (focus_ == Focus::kSlots) {
        selected_ = selected_ > 0 ? selected_ - 1 : 0;
      } else if (focus_ == Focus::kGrid && row_ == 0) {
        focus_ = Focus::kHeaders;
        cursor_shown_ = false;
      } else if (focus_ == Focus::kGrid) {
        MoveRow(-1);
      }
      break;
    case UiAction::kDown:
      if (focus_ == Focus::kSlots) {
        selected_ = std::min(selected_ + 1, last);
      } else if (focus_ == Focus::kGrid) {
        MoveRow(1);
      } else if (focus_ == Focus::kHeaders) {
        focus_ = Focus::kGrid;
        row_ = 0;
        cursor_shown_ = true;
      }
      break;
    case UiAction::kNextField:
      NextField();
      break;
    case UiAction::kSelect:
      if (focus_ == Focus::kGrid) choices_.ToggleCell(*slot, column_, row_);
      if (focus_ == Focus::kHeaders) choices_.ToggleColumn(*slot, column_);
      break;
    case UiAction::kIncrease:
    case UiAction::kDecrease:
      if (!list_open_) highlighted_ = selected_;
      highlighted_ = code == UiAction::kIncrease ? std::min(highlighted_ + 1, last)
                                                 : (highlighted_ > 0 ? highlighted_ - 1 : 0);
      focus_ = Focus::kSlots;
      list_open_ = true;
      cursor_shown_ = false;
      break;
    default:
      break;
  }
}

void MemoryTimingScreen::MoveColumn(int step) {
  const TimingSlot& slot = *CurrentSlot();
  for (int column = static_cast<int>(column_) + step; column >= 0 && column < int{kTimingColumns};
       column += step) {
    if (slot.column_present[column]) {
      column_ = static_cast<size_t>(column);
      return;
    }
  }
}

void MemoryTimingScreen::MoveRow(int step) {
  const TimingSlot& slot = *CurrentSlot();
  int row = static_cast<int>(row_);
  do {
    row += step;
  } while (row > 0 && row < int{kTimingRows} - 1 && !slot.HasCell(column_, row));
  row_ = static_cast<size_t>(std::clamp(row, 0, int{kTimingRows} - 1));
}

void MemoryTimingScreen::NextField() {
  if (focus_ == Focus::kOutside) focus_ = last_focus_;
  switch (focus_) {
    case Focus::kHeaders:
      focus_ = Focus::kGrid;
      cursor_shown_ = true;
      break;
    case Focus::kGrid:
    case Focus::kDescription:
      focus_ = Focus::kOk;
      cursor_shown_ = false;
      break;
    case Focus::kOk:
      focus_ = Focus::kSlots;
      break;
    default:
      focus_ = Focus::kHeaders;
      break;
  }
}

void MemoryTimingScreen::Confirm() {
  finished_ = true;
  if (!choices_.any()) return;
  const MessageDialogText text{.title = GetOwnString(strings::kTimingbench),
                               .message = TimingConfirmation(choices_, modules_)};
  const auto answer = ShowMessageDialog(text, static_cast<uint32_t>(DialogButtonSet::kOkCancel));
  if (!answer || *answer != 1) {
    finished_ = false;
    return;
  }
  const TimingChoices copy = choices_;
  ApplyMemoryTimings(copy);
}

EFI_STATUS ShowMemoryTimingScreen() {
  const ScopedGraphicalUi ui;
  if (Failed(ui.status())) return ui.status();
  MemoryTimingScreen screen(LoadMemoryModules());
  const EFI_STATUS status = RunModalLoop(screen, [&] { return screen.finished(); });
  return status == EFI_OUT_OF_RESOURCES ? status : EFI_SUCCESS;
}

namespace {
EFI_STATUS EFIAPI OpenMemoryTimingScreen() { return ShowMemoryTimingScreen(); }
}  // namespace

bool RegisterMemoryTimingScreen() {
  if (auto* service = LocateProtocol<MemoryInfoProtocol>()) {
    service->ShowTimingScreen = OpenMemoryTimingScreen;
  }
  return false;
}

}  // namespace parlen
