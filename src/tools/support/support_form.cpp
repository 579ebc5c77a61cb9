#include "tools/support/support_form.h"

#include <algorithm>

#include "graphics/box_styles.h"
#include "graphics/image_files.h"
#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "graphics/text/text_block.h"
#include "graphics/text/text_image.h"
#include "graphics/text/word_wrap.h"
#include "platform/hii_strings.h"
#include "resources/string_ids.h"

namespace parlen {
namespace {

constexpr Color kLabelColor = 0x3C3C3C;
constexpr Color kDescriptionColor = 0x282828;
constexpr Color kListBarColor = 0x2A2A2A;
constexpr Color kListChosenText = 0xFFFF00;
constexpr Color kListMoreColor = 0x969696;
constexpr EFI_STRING_ID kFieldLabels[kFieldCount] = {
    strings::kContactName,   strings::kContactPhone,  strings::kContactCountry,
    strings::kContactEmail,  strings::kContactSerial, strings::kContactOs,
    strings::kContactSubject};

// Column and row of each field, in field order.
constexpr Point kFieldCells[kFieldCount] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}};

GradientBoxStyle PanelBox(Color border, Color inner, Color top, Color bottom) {
  return {.flags = box_style::kRectangle | box_style::kInnerBorder | box_style::kVerticalGradient,
          .border = border,
          .inner_border = inner,
          .start = top,
          .end = bottom};
}

GradientBoxStyle FieldBox(Color border, Color inner, Color left, Color right) {
  return {.flags = box_style::kRectangle | box_style::kInnerBorder | box_style::kHorizontalGradient,
          .border = border,
          .inner_border = inner,
          .start = left,
          .end = right};
}

void DrawBoxAt(Surface surface, Rect box, const GradientBoxStyle& style) {
  DrawStyledBox(surface.Crop(box), 0, box.size(), style);
}

std::optional<Image> BoxImage(Size size, const GradientBoxStyle& style) {
  auto image = AllocImageBuffer(size);
  if (image) DrawStyledBox(*image, 0, size, style);
  return image;
}

void BlendText(Surface surface, Point at, std::u16string_view text, FontSize font, Color color) {
  const TextImage rendered = RenderTextToImage(text, font, color);
  BlendRectToBuffer(surface, at, rendered.image);
}

EFI_STATUS AddText(Rect rect, std::u16string_view text, FontSize font, Color color,
                   uint32_t flags = 0) {
  if (text.empty() || rect.empty()) return EFI_SUCCESS;
  return AddTextLayer(rect, text, {.font = font, .color = color, .flags = flags});
}

}  // namespace

SupportRequestForm::SupportRequestForm(EFI_HII_HANDLE monitor_package)
    : layout_(PickMailLayout(Screen().canvas)), monitor_package_(monitor_package) {
  SetTitle(GetOwnString(strings::kAsklineTitle));
  PlaceParts();
}

SupportRequestForm::~SupportRequestForm() = default;

void SupportRequestForm::PlaceParts() {
  const Rect dialog = CurrentDialogLayout().rect;
  const MailFormLayout& l = layout_;
  const Size panel{l.panel_inner.width + 2 * l.border, l.panel_inner.height + 2 * l.border};
  panel_rect_ = Rect::At({dialog.x + (dialog.width - panel.width) / 2, l.panel_top}, panel);
  const Point p = panel_rect_.origin();
  const int row_step = l.row_gap + l.field_box.height;
  const int column0_x = (panel.width - l.column_gap) / 2 - l.field_box.width - 1;
  const int column1_x = panel.width - l.field_box.width - l.margin - 1;
  for (size_t i = 0; i < kFieldCount; ++i) {
    const Point cell = kFieldCells[i];
    field_boxes_[i] =
        Rect::At(p + Point{cell.x == 0 ? column0_x : column1_x, cell.y * row_step + l.field_top},
                 l.field_box);
  }
  Rect& subject = field_boxes_[kSubjectField];
  subject.width = column1_x + l.field_box.width - column0_x;
  attachment_box_ =
      Rect::At(p + Point{panel.width - l.margin - 1 - l.attachment_box.width, l.attachment_top},
               l.attachment_box);
  issue_button_rect_ = {p.x + l.margin, p.y + l.issue_top, panel.width - 2 * l.margin,
                        l.issue_height};
  description_box_ = {p.x + l.margin, p.y + l.description_top, panel.width - 2 * l.margin,
                      l.description_height};
  list_rect_ = {issue_button_rect_.x, issue_button_rect_.y + l.issue_height / 5 * 4,
                issue_button_rect_.width,
                description_box_.bottom() - (issue_button_rect_.y + l.issue_height / 5 * 4)};

  const FontSize font = l.text_font;
  for (size_t i = 0; i < kFieldCount; ++i) {
    const int length = i == kSubjectField ? l.subject_length : l.short_length;
    fields_[i] =
        std::make_unique<FieldEditor>(length, font, field_boxes_[i].width - 2 * l.field_inset);
  }
  const int wide = description_box_.width - 2 * l.description_inset;
  const int narrow = wide - 2 * l.scroll_gap - Layout().scroll_bar_width;
  const int lines = (description_box_.height - 2 * l.description_inset) / font.line_height();
  const int page_capacity = wide / font.width * lines + 1;
  description_ =
      std::make_unique<DescriptionEditor>(2 * page_capacity - 1, font, wide, narrow, lines);

  const Rect hint_area{panel_rect_.x, panel_rect_.bottom(), panel.width,
                       dialog.bottom() - panel_rect_.bottom()};
  const int widest =
      std::max(GetTextWidth(GetOwnString(strings::kPrivacyHintSent), l.hint_font),
               GetTextWidth(GetOwnString(strings::kPrivacyHintNotCollected), l.hint_font));
  const int room = panel.width - 2 * (Layout().message_button_width + l.hint_inset) - l.button_gap;
  hint_box_ = {hint_area.x, hint_area.y + (hint_area.height - font.line_height()) / 2,
               std::min(widest, room), font.line_height()};
}

ContactDetails SupportRequestForm::Contact() const {
  return {.name = std::u16string(fields_[0]->text()),
          .phone = std::u16string(fields_[1]->text()),
          .country = std::u16string(fields_[2]->text()),
          .email = std::u16string(fields_[3]->text()),
          .serial = std::u16string(fields_[4]->text())};
}

std::u16string SupportRequestForm::IssueInEnglish() const {
  const EFI_STRING_ID text =
      issues_ && issues_->chosen() ? IssueText(*issues_->chosen()) : strings::kSelectIssue;
  return GetHiiString(OwnPackage(), text, "en-US");
}

EFI_STATUS SupportRequestForm::BuildPanel() {
  const MailFormLayout& l = layout_;
  if (const EFI_STATUS status = CreateLayerAt(panel_, panel_rect_); Failed(status)) return status;
  Surface panel = panel_.image;
  const Point origin = panel_rect_.origin();
  DrawBoxAt(panel, Rect::At({}, panel_rect_.size()),
            PanelBox(0xDFF0FF, 0x101B21, 0xF0EEE1, 0xCECCC2));
  const auto label_x = [&](Point cell) {
    return cell.x == 0 ? l.margin : (panel_rect_.width + l.column_gap) / 2;
  };
  std::u16string labels[kFieldCount];
  int room = panel_rect_.width;
  for (size_t i = 0; i < kFieldCount; ++i) {
    labels[i] = GetOwnString(kFieldLabels[i]);
    room = std::min(room, field_boxes_[i].x - origin.x - label_x(kFieldCells[i]));
  }
  // Half a character cell keeps a long translation from running into its box. The labels share
  // one size, as Submit and Cancel do, so that no row looks out of place.
  const FontSize label_font = FitFontToWidth(labels, l.text_font, room - l.text_font.width / 2);
  const int label_rise = (l.field_box.height - label_font.height) / 2;
  const int row_step = l.row_gap + l.field_box.height;
  for (size_t i = 0; i < kFieldCount; ++i) {
    const Point cell = kFieldCells[i];
    BlendText(panel, {label_x(cell), cell.y * row_step + l.field_top + label_rise}, labels[i],
              label_font, kLabelColor);
    DrawBoxAt(panel, field_boxes_[i].Moved({-origin.x, -origin.y}),
              FieldBox(0xE2F1EE, 0x8A9899, 0xFAFAFA, 0xD1D5D4));
  }
  DrawBoxAt(panel, attachment_box_.Moved({-origin.x, -origin.y}),
            PanelBox(0xE5E4E2, 0x7C7B77, 0xE5E4E2, 0x7E7A79));
  DrawBoxAt(panel, description_box_.Moved({-origin.x, -origin.y}),
            FieldBox(0x809EA0, 0x3E5B61, 0xFCFEFD, 0xCACFD2));
  panel_.blend.key_transparent = true;
  return EFI_SUCCESS;
}

void SupportRequestForm::BuildButtons() {
  const MailFormLayout& l = layout_;
  const Rect dialog = CurrentDialogLayout().rect;
  const auto middle_row = [&](int height) {
    return panel_rect_.bottom() + (dialog.bottom() - panel_rect_.bottom() - height) / 2;
  };
  submit_ = CreateButtonAt(
      {}, [this](ActionRecord&) { Submit(); }, GetOwnString(strings::kSubmitRequest));
  submit_->SetFaces(Layout().dialog_button_images, {90, 36});
  submit_->SetPosition({dialog.x + l.submit_offset, middle_row(submit_->rect().height)});
  cancel_ = CreateButtonAt(
      {}, [this](ActionRecord&) { Cancel(); }, GetOwnString(strings::kCancelRequest));
  cancel_->SetFaces(Layout().dialog_button_images, {90, 36});
  cancel_->SetPosition({submit_->rect().right() + l.button_gap, submit_->rect().y});
  // One font for the two, so that a long translation stays inside its picture's border.
  const std::u16string labels[] = {GetOwnString(strings::kSubmitRequest),
                                   GetOwnString(strings::kCancelRequest)};
  const FontSize font =
      FitFontToWidth(labels, Screen().font, submit_->rect().width - 2 * Layout().value_text_inset);
  for (Button* button : {submit_.get(), cancel_.get()}) button->SetFont(font);

  const Rect box = attachment_box_;
  attach_ = CreateButtonAt({}, [this](ActionRecord&) { Attach(); });
  attach_->SetFaces({l.attach, l.attach_highlighted}, {box.height, box.height});
  const Size attach = attach_->rect().size();
  const int left = panel_rect_.x + l.margin;
  attach_->SetPosition(
      {left + (box.x - left - attach.width) / 2, box.y + (box.height - attach.height) / 2});
  delete_ = CreateButtonAt({}, [this](ActionRecord&) { DeleteAttachment(); });
  delete_->SetFaces({l.remove, l.remove_highlighted}, {box.height - 8, box.height - 8});
  const Size remove = delete_->rect().size();
  delete_->SetPosition(
      {box.right() - remove.width - l.field_inset, box.y + (box.height - remove.height) / 2});
}

void SupportRequestForm::BuildIssueButton() {
  const MailFormLayout& l = layout_;
  const Size size = issue_button_rect_.size();
  const auto face = [&](Color border, Color inner, Color top, Color bottom, const EFI_GUID& arrow) {
    std::optional<Image> image = BoxImage(size, PanelBox(border, inner, top, bottom));
    if (!image) return Image{};
    const Image& picture = CachedImage(arrow);
    BlitAlphaImage(*image, {size.width - picture.width() - 1, (size.height - picture.height()) / 2},
                   picture, picture.per_pixel_alpha);
    return std::move(*image);
  };
  issue_button_ = CreateButtonAt(issue_button_rect_.origin(), [this](ActionRecord&) {
    MoveFocus({.element = FormElement::kIssueButton});
    issues_->Open();
  });
  issue_button_->SetFaces(face(0xFFD232, 0x826C06, 0xFFD232, 0x826C06, l.issue_button),
                          face(0xFFDD70, 0xCCA80A, 0xFFDD70, 0xCCA80A, l.issue_button_focused));
  issue_button_->SetDimensions(size);
  issue_button_->SetFont(l.text_font);
  issue_button_->SetTextPosition({l.issue_text_indent, (size.height - l.hint_font.height) / 2});
  issue_button_->SetPalette({.normal_text = kLabelColor, .highlighted_text = kLabelColor});
}

EFI_STATUS SupportRequestForm::BuildIssueList() {
  const MailFormLayout& l = layout_;
  const FontSize font = l.text_font;
  list_lines_ = std::max((list_rect_.height - 2 * l.list_inset) / font.line_height() - 1, 1);
  marker_.image = CachedImage(l.list_marker).Clone();
  const auto wrap_rows = [&](int width) {
    list_rows_.clear();
    size_t total = 0;
    for (size_t row = 0; row < kIssueRowCount; ++row) {
      const int room = kIssueTable[row].selectable ? width - l.item_indent
                                                   : width + l.item_indent - HeadingIndent();
      list_rows_.push_back(WrapTextToWidth(GetOwnString(IssueText(row)), font, room));
      total += list_rows_.back().size();
    }
    return total;
  };
  list_text_width_ = list_rect_.width - 2 * l.list_inset - l.item_indent;
  if (wrap_rows(list_text_width_) > static_cast<size_t>(list_lines_)) {
    list_text_width_ -= Layout().scroll_bar_width + l.list_inset2;
    wrap_rows(list_text_width_);
  }
  std::vector<int> row_lines;
  for (const auto& lines : list_rows_) row_lines.push_back(std::max<int>(lines.size(), 1));
  issues_ = std::make_unique<IssueList>(std::move(row_lines), list_lines_);
  if (issues_->scrolls()) {
    list_bar_ = std::make_unique<ScrollBar>(
        [this](const ScrollNotification& notification) { OnIssueListScroll(notification); });
    const int bar = Layout().scroll_bar_width;
    list_bar_->SetRect({list_rect_.right() - l.list_inset - bar, list_rect_.y + l.list_inset, bar,
                        list_rect_.height - 2 * l.list_inset});
  }
  auto image = BoxImage(list_rect_.size(), PanelBox(0x8C8C8C, 0x404040, 0x646464, 0x1E1E1E));
  if (!image) return EFI_OUT_OF_RESOURCES;
  list_.image = std::move(*image);
  list_.position = list_rect_.origin();
  return EFI_SUCCESS;
}

// The marker stands at the list's left edge: a heading starts after it, so that the marker of a
// highlighted heading leaves its first letters alone. An item's indent has room for it already.
int SupportRequestForm::HeadingIndent() const {
  return std::min(marker_.image.width(), layout_.item_indent);
}

void SupportRequestForm::BuildHint() {
  const MailFormLayout& l = layout_;
  const std::u16string first = GetOwnString(strings::kPrivacyHintSent);
  const std::u16string second = GetOwnString(strings::kPrivacyHintNotCollected);
  hint_line_ = CutWithEllipsis(first, l.text_font, hint_box_.width);
  const int line = l.hint_font.line_height();
  const Size size{2 * l.hint_inset +
                      std::max(GetTextWidth(first, l.hint_font), GetTextWidth(second, l.hint_font)),
                  2 * l.hint_inset + 2 * line};
  auto image = BoxImage(size, PanelBox(0xF7BD00, 0x927302, 0xEAEA00, 0x927302));
  if (!image) return;
  const TextStyle style{
      .font = l.hint_font, .color = kBlack, .flags = text_block::kCentre | text_block::kBlend};
  RenderTextBlock(image->surface().Crop({0, l.hint_inset, size.width, line}), first, style);
  RenderTextBlock(image->surface().Crop({0, l.hint_inset + line, size.width, line}), second, style);
  hint_tooltip_.image = std::move(*image);
  hint_tooltip_.position = {hint_box_.x, std::max(hint_box_.y - size.height, 0)};
}

EFI_STATUS SupportRequestForm::Draw() {
  if (const EFI_STATUS status = DialogWindow::Draw(); Failed(status)) return status;
  if (!built_) {
    if (const EFI_STATUS status = BuildPanel(); Failed(status)) return status;
    BuildButtons();
    BuildIssueButton();
    if (const EFI_STATUS status = BuildIssueList(); Failed(status)) return status;
    BuildHint();
    const std::optional<Image> caret = Image::Allocate({1, layout_.caret_height}, kLabelColor);
    if (caret) caret_.image = caret->Clone();
    stored_ = LoadMailContactData(layout_.short_length - 1);
    const std::u16string* loaded[] = {&stored_.name, &stored_.phone, &stored_.country,
                                      &stored_.email, &stored_.serial};
    for (size_t i = 0; i < std::size(loaded); ++i) fields_[i]->SetText(*loaded[i]);
    description_bar_ = std::make_unique<ScrollBar>(
        [this](const ScrollNotification& notification) { OnDescriptionScroll(notification); });
    const int bar = Layout().scroll_bar_width;
    description_bar_->SetRect(
        {description_box_.right() - bar - 8, description_box_.y + 6, bar,
         static_cast<int>(description_->lines_per_box()) * layout_.text_font.line_height() - 6});
    built_ = true;
  }
  ShowLayerOnTop(panel_);
  const bool list_open = issues_->open();
  if (!list_open) {
    list_.Unlink();
    marker_.Unlink();
  }
  DrawAttachmentLine();
  SetButtonsDisabled(list_open);
  Button* focused = list_open ? nullptr : FocusedButton();
  for (Button* button : {submit_.get(), cancel_.get(), attach_.get(), delete_.get()}) {
    button->SetFocus(button == focused);
  }
  submit_->Draw();
  cancel_->Draw();
  attach_->Draw();
  if (attachment_) delete_->Draw();
  DrawDescription();
  DrawFields();
  DrawFocusFrame();
  UpdateIssueButtonText();
  issue_button_->SetFocus(focus_.element == FormElement::kIssueButton);
  issue_button_->Draw();
  DrawCaret();
  if (list_open) DrawIssueList();
  AddText(hint_box_, hint_line_, layout_.text_font, kLabelColor);
  if (hint_hover_ && !hint_tooltip_.image.empty()) ShowLayerOnTop(hint_tooltip_);
  return EFI_SUCCESS;
}

void SupportRequestForm::SetButtonsDisabled(bool disabled) {
  for (Button* button : {submit_.get(), cancel_.get(), attach_.get(), delete_.get()}) {
    button->SetDisabled(disabled);
  }
}

void SupportRequestForm::DrawAttachmentLine() {
  const FontSize font = layout_.text_font;
  const std::u16string text = attachment_ ? attachment_->name : GetOwnString(strings::kAttachHint);
  const Rect box = attachment_box_;
  const int width = box.width - font.width - delete_->rect().width - layout_.field_inset;
  AddTextLayerEllipsis({box.x + font.width, box.y, width, box.height}, text,
                       {.font = font, .color = kLabelColor, .flags = text_block::kEllipsis});
}

void SupportRequestForm::DrawFields() {
  for (size_t i = 0; i < kFieldCount; ++i) {
    const Rect box = field_boxes_[i];
    const int inset = layout_.field_inset;
    AddText({box.x + inset, box.y, box.width - 2 * inset, box.height}, fields_[i]->VisibleText(),
            layout_.text_font, kLabelColor);
  }
}

void SupportRequestForm::DrawDescription() {
  const int inset = layout_.description_inset;
  const Rect box = description_box_;
  if (description_->scrolls()) {
    const int first = static_cast<int>(description_->first_line());
    const int count = static_cast<int>(description_->line_count());
    description_bar_->SetView(
        first, std::min<int>(first + description_->lines_per_box(), count) - 1, count);
    description_bar_->Draw();
  }
  const auto lines = description_->VisibleLines();
  if (description_->text().empty() || lines.empty()) return;
  const Rect text{box.x + inset, box.y + inset, description_->width(),
                  static_cast<int>(lines.size()) * layout_.text_font.line_height()};
  AddTextLayer(text, lines,
               {.font = layout_.text_font, .color = kDescriptionColor, .flags = text_block::kTop});
}

Rect SupportRequestForm::FocusRect() const {
  switch (focus_.element) {
    case FormElement::kField:
      return field_boxes_[focus_.field];
    case FormElement::kDescription:
      return description_box_;
    case FormElement::kIssueButton:
      return issue_button_rect_;
    default:
      return FocusedButton() ? FocusedButton()->rect() : Rect{};
  }
}

void SupportRequestForm::DrawFocusFrame() {
  if (issues_->open()) return;
  if (focus_.element != FormElement::kField && focus_.element != FormElement::kDescription) {
    return;
  }
  const Rect rect = FocusRect();
  auto frame = AllocImageBuffer(rect.size());
  if (!frame) return;
  DrawBoxStyleIntoImage(*frame, {.flags = box_style::kRectangle | box_style::kInnerBorder,
                                 .border = 0x9E801F,
                                 .inner_border = 0xFFD232});
  AddOneShotLayer(rect.origin(), std::move(*frame));
}

void SupportRequestForm::DrawCaret() {
  caret_.Unlink();
  if (issues_->open() || caret_.image.empty()) return;
  const int height = layout_.caret_height;
  Point at;
  if (focus_.element == FormElement::kField) {
    const Rect box = field_boxes_[focus_.field];
    at = {box.x + layout_.field_inset + fields_[focus_.field]->CaretX(),
          box.y + (box.height - height) / 2};
  } else if (focus_.element == FormElement::kDescription) {
    const int row = description_->CaretRow();
    if (row < 0 || row >= static_cast<int>(description_->lines_per_box())) return;
    const int line = layout_.text_font.line_height();
    at = {description_box_.x + layout_.description_inset + description_->CaretX(),
          description_box_.y + layout_.description_inset + row * line + (line - height) / 2};
  } else {
    return;
  }
  caret_.position = at;
  ShowLayerOnTop(caret_);
}

void SupportRequestForm::UpdateIssueButtonText() {
  const std::optional<size_t> chosen = issues_->chosen();
  const std::u16string text = GetOwnString(chosen ? IssueText(*chosen) : strings::kSelectIssue);
  issue_button_->SetText(CutWithEllipsis(text, layout_.text_font, list_text_width_));
}

void SupportRequestForm::DrawIssueList() {
  const MailFormLayout& l = layout_;
  const FontSize font = l.text_font;
  const int line_height = font.line_height();
  ShowLayerOnTop(list_);
  marker_.Unlink();
  const int left = list_rect_.x + l.list_inset;
  int y = list_rect_.y + l.list_inset;
  const size_t last = issues_->bottom();
  for (size_t row = issues_->top(); row <= last; ++row) {
    const IssueRow& issue = kIssueTable[row];
    const auto& lines = list_rows_[row];
    const int height = static_cast<int>(std::max<size_t>(lines.size(), 1)) * line_height;
    const bool highlighted = row == issues_->highlighted();
    Color color = issue.color;
    const int width = list_text_width_ + l.item_indent;
    if (highlighted && issue.selectable) {
      if (auto bar = Image::Allocate({width, height}, kListBarColor)) {
        AddOneShotLayer({left, y}, std::move(*bar));
      }
      color = kListChosenText;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      const int indent = !issue.selectable ? HeadingIndent()
                         : i == 0          ? l.item_indent
                                           : 2 * l.item_indent;
      AddText({left + indent, y + static_cast<int>(i) * line_height, width - indent, line_height},
              lines[i], font, color);
    }
    if (highlighted && !marker_.image.empty()) {
      marker_.position = {left, y + (line_height - marker_.image.height()) / 2};
      ShowLayerOnTop(marker_);
    }
    y += height;
  }
  if (issues_->more_below()) {
    AddText({left, y, list_text_width_ + l.item_indent, line_height}, u"...", font, kListMoreColor,
            text_block::kCentre);
  }
  if (list_bar_) {
    list_bar_->SetView(static_cast<int>(issues_->top()), static_cast<int>(last),
                       static_cast<int>(kIssueRowCount));
    list_bar_->Draw();
  }
}

}  // namespace parlen
