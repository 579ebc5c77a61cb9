#include "ui/dialogs/file_browser.h"

#include <algorithm>
#include <utility>

#include "graphics/blend.h"
#include "graphics/box_styles.h"
#include "graphics/effects.h"
#include "graphics/image_files.h"
#include "graphics/layer.h"
#include "graphics/screen.h"
#include "graphics/shapes.h"
#include "graphics/text/font.h"
#include "graphics/text/text_image.h"
#include "platform/hii_strings.h"
#include "resources/file_guids.h"
#include "resources/string_ids.h"
#include "ui/dialogs/message_box.h"
#include "ui/modal_loop.h"

namespace parlen {
namespace {

constexpr FileBrowserLayout kSmallLayout = {
    .panel_top = 125,
    .panel_inner = {960, 550},
    .panel_border = 2,
    .margin = 20,
    .disk_button_top = 15,
    .disk_button_height = 36,
    .disk_text_x = 52,
    .pane_top = 63,
    .files_pane_width = 620,
    .description_pane_width = 280,
    .pane_header_height = 32,
    .pane_body_height = 380,
    .pane_footer_height = 7,
    .list_margin = 8,
    .list_indent = 2,
    .name_box = {532, 31},
    .popup_top_margin = 8,
    .popup_bottom_margin = 8,
    .popup_side_margin = 4,
    .icon_cell_width = 30,
    .disk_text_font = {16, 16},
    .popup_font = {16, 16},
    .pane_title_font = {16, 16},
    .file_font = {16, 16},
    .description_font = {16, 16},
    .name_font = {16, 16},
    .large = false,
};
constexpr FileBrowserLayout kLargeLayout = {
    .panel_top = 175,
    .panel_inner = {1740, 770},
    .panel_border = 2,
    .margin = 36,
    .disk_button_top = 20,
    .disk_button_height = 50,
    .disk_text_x = 54,
    .pane_top = 88,
    .files_pane_width = 1120,
    .description_pane_width = 500,
    .pane_header_height = 48,
    .pane_body_height = 536,
    .pane_footer_height = 10,
    .list_margin = 14,
    .list_indent = 2,
    .name_box = {977, 43},
    .popup_top_margin = 11,
    .popup_bottom_margin = 11,
    .popup_side_margin = 6,
    .icon_cell_width = 34,
    .disk_text_font = {26, 26},
    .popup_font = {26, 26},
    .pane_title_font = {26, 26},
    .file_font = {26, 26},
    .description_font = {26, 26},
    .name_font = {26, 26},
    .large = true,
};

constexpr Color kTextColor = 0x141414;
constexpr Color kPaneTitleColor = 0xF5F5F5;
constexpr Color kFilesHeaderTop = 0x6A6A6A;
constexpr Color kPaneDark = 0x464646;
constexpr Color kPaneMid = 0x8D8D8D;
constexpr Color kPaneLight = 0xC0C0C0;
constexpr Color kPaneHeaderEnd = 0x262626;
// The volumes drop down on a panel shaded from top to bottom, over a blurred and darkened screen.
constexpr Color kPopupTop = 0xEFEFEF;
constexpr Color kPopupBottom = 0xD2D2D2;
constexpr Size kDimBlur{5, 5};
constexpr Color kDimColor = 0x050505;
constexpr uint8_t kDimAlpha = 102;
// The volumes' icons stand this far right of the disk button's left edge.
constexpr int kPopupIconX = 8;
// A list's body in this colour lets the pane that it lies on show through.
constexpr Color kSeeThrough = kKeyColor;
constexpr uint32_t kBoxWithGradient =
    box_style::kRectangle | box_style::kInnerBorder | box_style::kVerticalGradient;
// A gradient from top to bottom, without outlines.
constexpr uint32_t kPlainGradient = box_style::kVerticalGradient;

const FileBrowserLayout& PickFileBrowserLayout() {
  return IsLargeCanvas(Screen().canvas) ? kLargeLayout : kSmallLayout;
}

struct BrowserImages {
  EFI_GUID disk_right, disk_right_hot, disk_left, disk_left_hot;
  EFI_GUID disk_icon, up_icon, file_icon, folder_icon, usb_icon;
};
constexpr BrowserImages kSmallImages = {
    files::kDiskButtonRightSmall,   files::kDiskButtonRightHotSmall, files::kDiskButtonLeftSmall,
    files::kDiskButtonLeftHotSmall, files::kFileIconDiskSmall,       files::kFileIconUpSmall,
    files::kFileIconFileSmall,      files::kFileIconFolderSmall,     files::kFileIconUsbSmall};
constexpr BrowserImages kLargeImages = {
    files::kDiskButtonRightLarge,   files::kDiskButtonRightHotLarge, files::kDiskButtonLeftLarge,
    files::kDiskButtonLeftHotLarge, files::kFileIconDiskLarge,       files::kFileIconUpLarge,
    files::kFileIconFileLarge,      files::kFileIconFolderLarge,     files::kFileIconUsbLarge};
const BrowserImages& Images(const FileBrowserLayout& layout) {
  return layout.large ? kLargeImages : kSmallImages;
}

// A list of the browser: a flat body, with no title and no close button. The panes' lists let the
// pane beneath show through.
PopupStyle PaneListStyle() {
  return {.translucent = false,
          .title = false,
          .close_button = false,
          .tint = false,
          .panel = false,
          .shadow = false,
          .blur_screen = false,
          .outline_color = kSeeThrough,
          .fill_color = kSeeThrough};
}

PopupStyle DiskPopupStyle() {
  PopupStyle style = PaneListStyle();
  style.outline_color = std::nullopt;
  style.fill_color = kPopupTop;
  style.fill_end = kPopupBottom;
  return style;
}

// Lays a blurred and darkened copy of the screen over it, and gives what it showed before.
LayerPtr DimScreenForPopup() {
  LayerPtr saved = SaveScreenRect(Screen().bounds());
  LayerPtr dimmed = SaveScreenRect(Screen().bounds());
  if (!saved || !dimmed || Failed(BoxBlur(dimmed->image, kDimBlur))) return saved;
  TintRect(dimmed->image, Screen().bounds(), kDimColor, kDimAlpha);
  AddOneShotLayer(std::move(dimmed));
  return saved;
}

ListRowStyle PaneRowStyle(FontSize font, int icon_width) {
  return {.font = font,
          .text = kTextColor,
          .selected_text = 0x00FCFF,
          .bar = 0x14778A,
          .icon_width = icon_width};
}

void BlendPicture(Surface face, const EFI_GUID& file, int x) {
  const Image& picture = CachedImage(file);
  const Point at{x, (face.height() - picture.height()) / 2};
  if (picture.per_pixel_alpha) {
    BlendRectToBuffer(face, at, picture);
  } else {
    CopyRectToBuffer(face, at, picture);
  }
}

}  // namespace

FileBrowserDialog::FileBrowserDialog(BrowserMode mode, std::u16string pattern,
                                     FileBrowserCallbacks callbacks, EFI_STRING_ID message_title)
    : mode_(mode),
      callbacks_(std::move(callbacks)),
      message_title_(message_title),
      layout_(PickFileBrowserLayout()),
      model_(std::move(pattern)) {
  const Size panel{layout_.panel_inner.width + 2 * layout_.panel_border,
                   layout_.panel_inner.height + 2 * layout_.panel_border};
  panel_rect_ = {(Screen().canvas.width - panel.width) / 2, layout_.panel_top, panel.width,
                 panel.height};
  SetRect(panel_rect_);
  name_.SetCapacity(FileBrowserModel::kMaxNameLength);
  disk_text_ = GetOwnString(strings::kSelectDisk);
}

// The band below the panes, in which the name box and the two buttons are centred.
Rect FileBrowserDialog::ButtonBand() const {
  const int top = panel_rect_.y + layout_.pane_top + layout_.pane_header_height +
                  layout_.pane_body_height + layout_.pane_footer_height;
  return {panel_rect_.x, top, panel_rect_.width, panel_rect_.bottom() - top};
}

void FileBrowserDialog::Build() {
  BuildPanel();
  BuildButtons();
  BuildDiskButton();
  const int pane_height =
      layout_.pane_header_height + layout_.pane_body_height + layout_.pane_footer_height;
  const Rect files{panel_rect_.x + layout_.margin, panel_rect_.y + layout_.pane_top,
                   layout_.files_pane_width, pane_height};
  const Rect description{panel_rect_.right() - layout_.margin - layout_.description_pane_width,
                         panel_rect_.y + layout_.pane_top, layout_.description_pane_width,
                         pane_height};
  BuildPane(files_pane_, files, kFilesHeaderTop, strings::kFilesTitle);
  BuildPane(description_pane_, description, kPaneDark, strings::kFileDescriptionTitle);
  BuildList(files_, files, layout_.file_font, true);
  BuildList(description_, description, layout_.description_font, false);
  files_.SetCallback([this](std::optional<size_t> id) { accepted_ = id; });
  RefreshFileList();
  built_ = true;
}

void FileBrowserDialog::BuildPanel() {
  auto pixels = AllocImageBuffer(panel_rect_.size());
  if (!pixels) return;
  DrawStyledBox(*pixels, 0, panel_rect_.size(),
                {.flags = kBoxWithGradient,
                 .border = 0xADADAD,
                 .inner_border = kWhite,
                 .start = 0xF8F8F8,
                 .end = 0xC5C7C8});
  const TextImage label =
      RenderTextToImage(GetOwnString(strings::kFileNameLabel), layout_.name_font, kTextColor);
  const Rect band = ButtonBand().Moved(Point{} - panel_rect_.origin());
  BlendRectToBuffer(*pixels, {layout_.margin, band.y + (band.height - label.height()) / 2},
                    label.image);
  panel_.image = std::move(*pixels);
  panel_.position = panel_rect_.origin();
}

Rect FileBrowserDialog::NameField() const {
  const int label = GetTextWidth(GetOwnString(strings::kFileNameLabel), layout_.name_font);
  const Rect band = ButtonBand();
  return {panel_rect_.x + layout_.margin + label + layout_.name_font.width,
          band.y + (band.height - layout_.name_box.height) / 2, layout_.name_box.width,
          layout_.name_box.height};
}

void FileBrowserDialog::BuildButtons() {
  const LayoutMetrics& layout = Layout();
  const EFI_GUID& pressed =
      layout_.large ? files::kDialogButtonPressedLarge : files::kDialogButtonPressedSmall;
  for (Button* button : {&action_button_, &exit_button_}) {
    button->SetFaces(layout.dialog_button_images, pressed,
                     {layout.message_button_width, layout.message_button_row_height});
  }
  action_button_.SetText(
      GetOwnString(mode_ == BrowserMode::kSave ? strings::kSaveButton : strings::kLoadButton));
  exit_button_.SetText(GetOwnString(strings::kExitButton));
  action_button_.SetCallback([this](ActionRecord&) { OnSaveLoadButton(); });
  exit_button_.SetCallback([this](ActionRecord&) { done_ = true; });
  const Size size = exit_button_.rect().size();
  const Rect band = ButtonBand();
  const int y = band.y + (band.height - size.height) / 2;
  const int right = panel_rect_.right() - layout_.margin;
  exit_button_.SetPosition({right - size.width, y});
  action_button_.SetPosition({right - size.width * 5 / 2, y});
}

void FileBrowserDialog::BuildDiskButton() {
  const Size size{panel_rect_.width - 2 * layout_.margin, layout_.disk_button_height};
  const BrowserImages& images = Images(layout_);
  const auto face = [&](bool hot) {
    Image image = AllocImageBuffer(size).value_or(Image());
    DrawStyledBox(image, 0, size,
                  {.flags = kBoxWithGradient,
                   .border = hot ? 0x5E6F77u : kBlack,
                   .inner_border = hot ? kWhite : 0xA6A6A6u,
                   .start = hot ? 0xCFDDE8u : 0x7D7E7Du,
                   .end = hot ? 0x596A72u : 0x0E0E0Eu});
    const EFI_GUID& right = hot ? images.disk_right_hot : images.disk_right;
    BlendPicture(image, right, size.width - CachedImage(right).width() - 1);
    BlendPicture(image, hot ? images.disk_left_hot : images.disk_left, layout_.panel_border);
    return image;
  };
  disk_button_.SetFaces(face(false), face(true));
  ButtonPalette palette{};
  palette.normal_text = 0xD3D3D3;
  palette.highlighted_text = 0xFAFAFA;
  disk_button_.SetPalette(palette);
  disk_button_.SetTextPosition(
      {layout_.disk_text_x, (size.height - layout_.disk_text_font.height) / 2});
  disk_button_.SetText(disk_text_);
  disk_button_.SetPosition(
      {panel_rect_.x + layout_.margin, panel_rect_.y + layout_.disk_button_top});
  disk_button_.SetHighlighted(true);
  disk_button_.SetCallback([this](ActionRecord&) { OnDiskButton(); });
}

// A dark header with the title, a shaded body inside two borders, and a footer bar.
void FileBrowserDialog::BuildPane(Layer& pane, Rect rect, Color header_top, EFI_STRING_ID title) {
  auto pixels = AllocImageBuffer(rect.size());
  if (!pixels) return;
  const int header = layout_.pane_header_height;
  const int footer = layout_.pane_footer_height;
  const auto shade = [&](Rect area, const GradientBoxStyle& style) {
    DrawStyledBox(pixels->surface().Crop(area), 0, area.size(), style);
  };
  shade({0, 0, rect.width, header},
        {.flags = kPlainGradient, .start = header_top, .end = kPaneHeaderEnd});
  shade({0, header, rect.width, rect.height - header}, {.flags = kBoxWithGradient,
                                                        .border = kPaneDark,
                                                        .inner_border = kPaneMid,
                                                        .start = kPaneLight,
                                                        .end = kPaneMid});
  shade({1, rect.height - footer - 1, rect.width - 2, footer},
        {.flags = kPlainGradient, .start = kPaneMid, .end = kPaneDark});
  const TextImage text =
      RenderTextToImage(GetOwnString(title), layout_.pane_title_font, kPaneTitleColor);
  BlendRectToBuffer(*pixels, {(rect.width - text.width()) / 2, (header - text.height()) / 2},
                    text.image);
  pane.image = std::move(*pixels);
  pane.position = rect.origin();
  pane.blend.key_transparent = false;
}

// The list covers the pane below its header; its rows fit to it in FillList.
void FileBrowserDialog::BuildList(SelectionList& list, Rect pane, FontSize font, bool icons) {
  const LayoutMetrics& layout = Layout();
  const Rect area{pane.x, pane.y + layout_.pane_header_height, pane.width,
                  pane.height - layout_.pane_header_height};
  const int inset = layout_.list_indent + layout_.list_margin;
  list.SetStyle(PaneListStyle());
  list.SetRowStyle(PaneRowStyle(font, icons ? layout_.icon_cell_width : 0));
  list.SetVisibleRows((layout_.pane_body_height - 2 * layout_.list_margin) / layout.row_height);
  list.SetGeometry({area,
                    {area.x + inset, area.y + layout_.list_margin, 0, layout.row_height},
                    layout_.list_margin});
  list.SetFocus(false);
}

// The rows take the width of the pane inside its margins, less room for the scroll bar when the
// list has one.
void FileBrowserDialog::FillList(SelectionList& list, std::vector<ListItem> items) const {
  list.SetItems(std::move(items));
  ListGeometry geometry = list.geometry();
  const int inset = layout_.list_indent + layout_.list_margin;
  geometry.first_row.width =
      geometry.popup.width - 2 * inset - (list.model().scrolls() ? Layout().item_right_reserve : 0);
  list.SetGeometry(geometry);
}

EFI_STATUS FileBrowserDialog::Draw() {
  if (!built_) Build();
  ShowLayer(panel_);
  action_button_.Draw();
  exit_button_.Draw();
  disk_button_.SetText(disk_text_);
  disk_button_.Draw();
  ShowLayer(files_pane_);
  ShowLayer(description_pane_);
  files_.Draw();
  description_.Draw();
  const Rect field = NameField();
  return name_focused_ ? name_view_.DrawActive(field) : name_view_.DrawIdle(field, 0);
}

EFI_STATUS FileBrowserDialog::HandleAction(ActionRecord& action) {
  const UiAction code = action.Code();
  if (!built_) Build();
  if (disk_button_.HandleAction(action) == EFI_SUCCESS) {
    SetNameFocus(false);
    return EFI_SUCCESS;
  }
  if (action_button_.HandleAction(action) == EFI_SUCCESS) {
    focus_ = Focus::kNameBox;
    SetNameFocus(code == UiAction::kSelect || code == UiAction::kPointerPress);
    return EFI_SUCCESS;
  }
  if (exit_button_.HandleAction(action) == EFI_SUCCESS) {
    focus_ = Focus::kExit;
    SetNameFocus(false);
    return EFI_SUCCESS;
  }
  if (action.is_tick()) return name_focused_ && name_view_.Tick() ? EFI_SUCCESS : EFI_UNSUPPORTED;
  if (code == UiAction::kEscape) return EFI_ABORTED;
  if (action.is_key()) return HandleKey(action);
  if (action.is_pointer()) return HandlePointer(action);
  return EFI_UNSUPPORTED;
}

void FileBrowserDialog::SetNameFocus(bool focused) {
  name_focused_ = focused;
  if (!focused) name_.EndEdit();
}

// Tab goes round: disk button, file list, name box, action button, Exit.
void FileBrowserDialog::MoveFocus(Focus focus) {
  focus_ = focus;
  disk_button_.SetHighlighted(focus == Focus::kDiskButton);
  action_button_.SetHighlighted(focus == Focus::kActionButton);
  exit_button_.SetHighlighted(focus == Focus::kExit);
  files_.SetFocus(focus == Focus::kFileList);
  SetNameFocus(focus == Focus::kNameBox);
}

EFI_STATUS FileBrowserDialog::HandleKey(ActionRecord& action) {
  const UiAction code = action.Code();
  const bool tab = code == UiAction::kNextField;
  if (tab) SetNameFocus(false);
  if (name_focused_) return HandleNameKey(action);
  const bool has_entries = !model_.entries().empty();
  switch (focus_) {
    case Focus::kDiskButton:
      if (!tab) return EFI_UNSUPPORTED;
      MoveFocus(has_entries ? Focus::kFileList : Focus::kNameBox);
      return EFI_SUCCESS;
    case Focus::kFileList: {
      if (tab) {
        MoveFocus(Focus::kNameBox);
        return EFI_SUCCESS;
      }
      if (!has_entries) return EFI_UNSUPPORTED;
      const EFI_STATUS status = OfferToFileList(action);
      if (const std::optional<size_t> id = std::exchange(accepted_, std::nullopt)) {
        OpenSelectedEntry(*id);
      }
      return status;
    }
    case Focus::kNameBox:
      if (!tab && code != UiAction::kRight) return EFI_UNSUPPORTED;
      MoveFocus(Focus::kActionButton);
      return EFI_SUCCESS;
    case Focus::kActionButton:
      if (!tab) return EFI_UNSUPPORTED;
      MoveFocus(Focus::kExit);
      return EFI_SUCCESS;
    case Focus::kExit:
      if (!tab) return EFI_UNSUPPORTED;
      MoveFocus(Focus::kDiskButton);
      return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

EFI_STATUS FileBrowserDialog::HandleNameKey(ActionRecord& action) {
  const UiAction code = action.Code();
  if (code == UiAction::kSelect) {
    focus_ = Focus::kNameBox;
    OnSaveLoadButton();
    return EFI_SUCCESS;
  }
  if (code == UiAction::kUp || code == UiAction::kDown) return EFI_UNSUPPORTED;
  if (name_.ApplyEditingKey(code)) return EFI_SUCCESS;
  const char16_t character = action.key.key.UnicodeChar;
  if (character < u' ') return EFI_UNSUPPORTED;
  name_.Insert(character);
  return EFI_SUCCESS;
}

EFI_STATUS FileBrowserDialog::HandlePointer(ActionRecord& action) {
  const UiAction code = action.Code();
  if (code == UiAction::kEscape) return EFI_ABORTED;
  if (action.IsPointerIn(files_.rect())) {
    if (model_.entries().empty()) {
      focus_ = Focus::kFileList;
      return EFI_UNSUPPORTED;
    }
    // A double click maps to Enter's action: on the row that its first click chose, it opens
    // the row as Enter does, since the name box already shows that row's name.
    if (code == UiAction::kSelect && IsPointerOnSelectedRow(action)) {
      MoveFocus(Focus::kFileList);
      OpenSelectedEntry(files_.items()[files_.model().selected()].id);
      return EFI_SUCCESS;
    }
    const EFI_STATUS status = OfferToFileList(action);
    // A press only chooses the row, and fills the name box: Enter or the action button acts on
    // it, so that nothing is opened under a name that the press has not yet shown.
    accepted_.reset();
    if (Failed(status)) {
      focus_ = Focus::kFileList;
    } else if (code == UiAction::kPointerPress) {
      MoveFocus(Focus::kFileList);
    }
    return status;
  }
  const Rect field = NameField();
  if (action.IsPointerIn(field)) {
    if (code != UiAction::kPointerPress) {
      focus_ = Focus::kNameBox;
      return EFI_UNSUPPORTED;
    }
    MoveFocus(Focus::kNameBox);
    name_.MoveCaretTo(name_view_.IndexAt(field, action.pointer.x));
    return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

bool FileBrowserDialog::IsPointerOnSelectedRow(const ActionRecord& action) const {
  const ListModel& rows = files_.model();
  if (rows.selected() < rows.first_visible() || rows.selected() > rows.last_visible() ||
      rows.selected() >= static_cast<int>(files_.items().size())) {
    return false;
  }
  const Rect first = files_.geometry().first_row;
  const Rect selected = first.Moved({0, (rows.selected() - rows.first_visible()) * first.height});
  return action.IsPointerIn(selected);
}

// The selection change runs before anything that the list accepted is opened, and also when the
// row taken is the one chosen already, so that the name box shows that row's name again.
EFI_STATUS FileBrowserDialog::OfferToFileList(ActionRecord& action) {
  const int before = files_.model().selected();
  accepted_.reset();
  const EFI_STATUS status = files_.HandleAction(action);
  if (status == EFI_SUCCESS && (accepted_ || files_.model().selected() != before)) {
    OnSelectionChanged();
  }
  return status;
}

void FileBrowserDialog::Tell(EFI_STRING_ID text) const {
  (void)ShowMessageBoxByIds(message_title_, text, MessageBoxType::kOk);
}

void FileBrowserDialog::OnDiskButton() {
  const std::vector<Volume> volumes = EnumerateVolumes(mode_ == BrowserMode::kSave);
  if (volumes.empty()) return Tell(strings::kNoDiskFound);
  RunDiskPopup(volumes);
}

// The volumes drop down from the disk button, as far as the canvas goes.
void FileBrowserDialog::RunDiskPopup(const std::vector<Volume>& volumes) {
  const LayoutMetrics& layout = Layout();
  const BrowserImages& images = Images(layout_);
  const Rect button = disk_button_.rect();
  const int margins = layout_.popup_top_margin + layout_.popup_bottom_margin;
  const int room = (Screen().canvas.height - button.bottom() - margins) / layout.row_height;
  const int rows = std::max(std::min(static_cast<int>(volumes.size()), room), 1);
  const bool scrolls = static_cast<int>(volumes.size()) > rows;
  const Rect area{button.x, button.bottom(), button.width, rows * layout.row_height + margins};

  SelectionList popup;
  std::vector<ListItem> items;
  for (size_t i = 0; i < volumes.size(); ++i) {
    items.push_back(
        {volumes[i].name, i, &CachedImage(volumes[i].on_usb ? images.usb_icon : images.disk_icon)});
  }
  ListRowStyle row_style = PaneRowStyle(layout_.popup_font, layout_.icon_cell_width);
  row_style.icon_offset = kPopupIconX - layout_.popup_side_margin;
  popup.SetStyle(DiskPopupStyle());
  popup.SetRowStyle(row_style);
  popup.SetVisibleRows(rows);
  popup.SetItems(std::move(items));
  popup.SetGeometry(
      {area,
       {area.x + layout_.popup_side_margin, area.y + layout_.popup_top_margin,
        area.width - 2 * layout_.popup_side_margin - (scrolls ? layout.item_right_reserve : 0),
        layout.row_height},
       layout_.popup_side_margin});
  std::optional<std::optional<size_t>> choice;
  popup.SetCallback([&](std::optional<size_t> id) { choice = id; });
  LayerPtr saved = DimScreenForPopup();
  (void)RunModalLoop(popup, [&] { return choice.has_value(); });
  popup.Close();
  if (saved) {
    AddOneShotLayer(std::move(saved));
    ComposeScreen();
  }
  if (choice && *choice) (void)ChooseVolume(volumes[**choice]);
}

EFI_STATUS FileBrowserDialog::ChooseVolume(const Volume& volume) {
  auto root = volume.OpenRoot();
  EFI_STATUS status = root ? model_.OpenRoot(std::move(*root)) : root.status();
  if (Failed(status)) {
    Tell(strings::kDiskCannotOpen);
    return status;
  }
  disk_text_ = volume.name;
  if (!built_) Build();
  if (callbacks_.on_folder_read) callbacks_.on_folder_read(model_.folder(), model_.entries());
  RefreshFileList();
  if (!model_.entries().empty()) MoveFocus(Focus::kFileList);
  return EFI_SUCCESS;
}

void FileBrowserDialog::ReadFolder() {
  if (callbacks_.on_folder_read) callbacks_.on_folder_read(model_.folder(), model_.entries());
  RefreshFileList();
}

void FileBrowserDialog::RefreshFileList() {
  const BrowserImages& images = Images(layout_);
  std::vector<ListItem> items;
  const auto& entries = model_.entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const EFI_GUID& icon = !entries[i].IsFolder()                     ? images.file_icon
                           : entries[i].name == FileBrowserModel::kUp ? images.up_icon
                                                                      : images.folder_icon;
    items.push_back({entries[i].name, i, &CachedImage(icon)});
  }
  if (items.empty()) items.push_back({GetOwnString(strings::kEmptyFolder), 0, nullptr});
  FillList(files_, std::move(items));
  OnSelectionChanged();
}

void FileBrowserDialog::OnSelectionChanged() {
  const auto& entries = model_.entries();
  if (entries.empty()) {
    if (model_.has_volume()) name_.SetText({});
    FillList(description_, {});
    return;
  }
  const FileInfo& entry = entries[files_.model().selected()];
  if (!entry.IsFolder()) {
    name_.SetText(entry.name.size() > FileBrowserModel::kMaxNameLength ? u"" : entry.name);
  }
  std::vector<ListItem> rows;
  if (callbacks_.describe) {
    for (std::u16string& line : callbacks_.describe(model_.folder(), entry)) {
      rows.push_back({std::move(line), rows.size(), nullptr});
    }
  }
  FillList(description_, std::move(rows));
}

void FileBrowserDialog::OpenSelectedEntry(size_t index) {
  if (index >= model_.entries().size()) return;
  if (!model_.entries()[index].IsFolder()) return OnSaveLoadButton();
  // A folder that cannot be read leaves the list as it was.
  if (!Failed(model_.OpenEntry(index))) ReadFolder();
}

void FileBrowserDialog::OnSaveLoadButton() {
  if (!model_.has_volume()) return Tell(strings::kPleaseSelectDisk);
  const std::u16string typed = TrimBlanks(name_.text());
  if (typed.empty()) return Tell(strings::kEnterFileName);
  const EFI_STATUS status = mode_ == BrowserMode::kSave ? Save(typed) : Load(typed);
  if (!Failed(status)) done_ = true;
}

EFI_STATUS FileBrowserDialog::Save(std::u16string_view typed) {
  const std::optional<std::u16string> name = model_.SaveName(typed);
  if (!name) return EFI_NOT_FOUND;
  // On a medium changed since the folder was read, the folder refuses the file.
  if (const EFI_STATUS status = FindCurrentMedia(); Failed(status)) return status;
  const File& folder = model_.folder();
  if (auto existing = folder.Open(*name, FileMode::kRead)) {
    const auto info = existing->Info();
    if (!info || info->IsFolder()) return EFI_ACCESS_DENIED;
    existing->Close();
    const uint8_t answer = ShowMessageBoxByIds(message_title_, strings::kOverwriteQuestion,
                                               MessageBoxType::kYesNoDefaultNo);
    if (answer != kFirstButton) return EFI_ABORTED;
  }
  auto file = CreateTemporaryFile(folder, *name);
  if (!file) return file.status();
  const EFI_STATUS status = callbacks_.on_save ? callbacks_.on_save(*file) : EFI_SUCCESS;
  if (Failed(status)) {
    (void)file->Delete();
    return status;
  }
  return CommitTemporaryFile(folder, std::move(*file), *name);
}

EFI_STATUS FileBrowserDialog::Load(std::u16string_view typed) {
  auto file = model_.OpenForLoad(typed);
  if (!file) return file.status();
  return callbacks_.on_load ? callbacks_.on_load(*file) : EFI_SUCCESS;
}

}  // namespace parlen
