// Where things go on the graphical screens, and which pictures they use: one table for canvases of
// 1920 x 1080 and 1920 x 1200, and one for 1024 x 768 that serves every other size too.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "uefi/types.h"

namespace parlen {

enum class FrameType : uint8_t { kMain, kTabBar, kHelp, kDateTime, kLanguage };

struct FrameDescriptor {
  FrameType type;
  Rect rect;
  uint16_t attributes;
};

struct LanguageFontRow {
  std::string_view language;
  FontSize font;
};

// The files of a button's faces.
struct ButtonImages {
  EFI_GUID normal;
  EFI_GUID highlighted;
};

// The files of a tab's icon.
struct TabIcon {
  EFI_GUID normal;
  EFI_GUID lit;
};

// Each of the Exit tab's actions shows what it does.
struct ExitActionIcons {
  EFI_GUID save;
  EFI_GUID discard;
  EFI_GUID save_and_leave;
  EFI_GUID discard_and_leave;
  EFI_GUID defaults;
  EFI_GUID save_user_defaults;
  EFI_GUID restore_user_defaults;
};

struct SubmenuIcons {
  EFI_GUID plain;
  EFI_GUID interactive;
  EFI_GUID exit_action;  // Of an exit action that has no icon of its own.
  ExitActionIcons exit_actions;
  std::array<EFI_GUID, 17> tagged;  // Those that a link's help text can ask for.
};

struct MessageBoxMetrics {
  int min_width;
  int body_left;
  int body_top;
  int button_gap;  // Above and below the row of buttons.
  int progress_bar_height;
};

struct PickerMetrics {
  Point margin;
  int bottom_margin;
  int calendar_pad;
  int calendar_row_gap;
  int month_arrow_size;
  EFI_GUID clock_face_image;
  int clock_face_size;  // Of the plain face that stands in for a missing picture.
  int hour_hand_length;
  int minute_hand_length;
  int second_hand_length;
  int clock_text_gap;
  int clock_extra_width;
  int spin_button_width;
};

struct LayoutMetrics {
  const Rect& frame_rect(FrameType type) const { return frames[static_cast<size_t>(type)].rect; }

  FontSize font;
  std::array<FrameDescriptor, 5> frames;  // In the order of FrameType.
  std::span<const LanguageFontRow> language_fonts;

  // The page's decorations.
  EFI_GUID background_image;
  EFI_GUID help_decoration_image;
  EFI_GUID footer_image;
  Point help_decoration_position;
  Rect help_title_rect;
  int help_text_top;
  int help_text_height;
  int help_text_inset;
  EFI_GUID qr_image;
  Point qr_image_position;
  Rect qr_text_rect;
  // The footer's key caps with their signs, side by side from the left: the first one's place, and
  // the step to the next.
  Rect footer_key;
  int footer_key_step;
  ButtonImages tab_images;
  EFI_GUID tab_pressed_image;
  std::array<TabIcon, 8> tab_icons;
  int tab_step;
  int tab_text_gap;
  int tab_label_top;
  int tab_text_top;
  ButtonImages back_button_images;
  Point back_button_position;
  int path_bar_gap;
  int path_bar_width;
  int path_max_chars;
  int tooltip_left;
  int tooltip_bottom;
  int tooltip_text_width;

  // Frames and their rows.
  int frame_content_top;
  int frame_content_bottom;
  int scroll_bar_width;
  int scroll_bar_offset_x;
  int scroll_bar_inset_y;
  int row_height;
  int item_top_margin;
  int item_bottom_margin;
  int item_left_indent;
  int item_right_reserve;
  int submenu_item_width;
  int value_button_gap;
  int value_column_width;
  int value_text_inset;
  int button_icon_inset_y;
  int text_value_x;
  int text_value_gap;
  int text_right_margin;
  int position_divisor;  // A position escape counts in this fraction of the font's width.
  std::array<Color, 4> separator_colors;
  EFI_GUID row_icon;
  ButtonImages option_button_images;
  SubmenuIcons submenu_icons;

  // Popups and lists.
  int popup_shadow_left;
  int popup_shadow_top;
  int popup_shadow_right;
  int popup_shadow_bottom;
  int popup_panel_left;
  int popup_panel_top;
  int popup_panel_right;
  int popup_panel_bottom;
  int popup_title_bar_height;
  FontSize popup_title_font;
  int popup_close_right_inset;
  int popup_close_button_size;
  ButtonImages close_button_images;
  MessageBoxMetrics message_box;
  int message_button_width;
  int message_button_row_height;
  ButtonImages dialog_button_images;
  int list_pad_left;
  int list_pad_top;
  int list_pad_bottom;
  int boot_menu_button_height;

  // Edit fields and boxes.
  EFI_GUID edit_field_image;
  int edit_field_height;
  int edit_box_text_x;  // Where the text of a plain field starts,
  int edit_text_inset;  // and that of a field with the picture.
  int edit_highlight_margin;
  int edit_text_rise;
  int edit_box_pad_top;
  int edit_box_pad_bottom;
  int edit_box_pad_x;
  int edit_box_gap;
  int edit_box_margin;
  int edit_box_field_inset;

  // The clock and the language selector.
  ButtonImages date_time_button_images;
  PickerMetrics picker;
  ButtonImages language_button_images;
  int language_list_extra_width;
  int language_list_text_x;
};

bool IsLargeCanvas(Size canvas);
const LayoutMetrics& PickLayout(Size canvas);

}  // namespace parlen
