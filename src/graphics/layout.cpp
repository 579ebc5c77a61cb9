/*
 * Builds two constant tables of positions, sizes and picture files, and picks one by the canvas
 * size. MakeLayout fills both from one list of fields, with the smaller tables above it supplying
 * the frames, tab fonts and icons. PickLayout then only returns a reference. Coordinates are plain
 * pixels that no code here scales, so when a frame moves, the fields placed to match it must be
 * moved by hand, in each layout.
 */
#include "graphics/layout.h"

#include "resources/file_guids.h"

namespace parlen {
namespace {

// Gives all eight languages the same font, so the two tables can differ in size but not in their
// rows or order.
constexpr std::array<LanguageFontRow, 8> TabFontsOf(FontSize font) {
  return {{{"en-US", font},
           {"es-ES", font},
           {"de-DE", font},
           {"ru-RU", font},
           {"ko-KR", font},
           {"ja-JP", font},
           {"zh-chs", font},
           {"zh-cht", font}}};
}
// This has to be a named constant at namespace scope, because LayoutMetrics keeps only a span of
// it. A span over the temporary that TabFontsOf returns would dangle, and the constexpr layouts
// below would not compile with one.
constexpr auto kSmallTabFonts = TabFontsOf({15, 15});
// Both tables stay a little under the layout's general font: 24 against 26 here, and 15 against 16
// in the small one.
constexpr auto kLargeTabFonts = TabFontsOf({24, 24});

// The rows must follow the order of FrameType, because frame_rect() uses the enumerator as the
// index and does not look at `type`: kHelp is 2 and so gets the third row. Rectangles are x, y,
// width, height. The main frame ends where the help frame begins, at 8 + 690 = 698, so widening
// one means moving the other.
constexpr std::array<FrameDescriptor, 5> kSmallFrames = {{
    {FrameType::kMain, {8, 150, 690, 590}, 0x7001},
    {FrameType::kTabBar, {22, 65, 981, 45}, 0x1007},
    {FrameType::kHelp, {698, 191, 304, 527}, 0x7001},
    {FrameType::kDateTime, {693, 733, 298, 32}, 0},
    {FrameType::kLanguage, {585, 733, 103, 33}, 0},
}};
// The same joint holds here: 16 + 1316 = 1332 is the help frame's left edge. The help frame's
// bottom, 293 + 703 = 996, is also `tooltip_bottom`, as 191 + 527 = 718 is in the small layout.
// Attributes match the small table row for row.
constexpr std::array<FrameDescriptor, 5> kLargeFrames = {{
    {FrameType::kMain, {16, 210, 1316, 813}, 0x7001},
    {FrameType::kTabBar, {47, 86, 1831, 50}, 0x1007},
    {FrameType::kHelp, {1332, 293, 563, 703}, 0x7001},
    {FrameType::kDateTime, {1312, 1025, 560, 44}, 0},
    {FrameType::kLanguage, {1115, 1025, 187, 44}, 0},
}};

// Each row is the unlit picture, then the lit one. Both are GUIDs, so a swapped pair would still
// compile. A row number means the same tab in this table and in the large one, which lets one
// index serve either layout.
constexpr std::array<TabIcon, 8> kSmallTabIcons = {{
    {files::kMainIconSmall, files::kMainIconLitSmall},
    {files::kPerformanceIconSmall, files::kPerformanceIconLitSmall},
    {files::kAdvancedIconSmall, files::kAdvancedIconLitSmall},
    {files::kToolsIconSmall, files::kToolsIconLitSmall},
    {files::kMonitorIconSmall, files::kMonitorIconLitSmall},
    {files::kSecurityIconSmall, files::kSecurityIconLitSmall},
    {files::kBootIconSmall, files::kBootIconLitSmall},
    {files::kExitIconSmall, files::kExitIconLitSmall},
}};
constexpr std::array<TabIcon, 8> kLargeTabIcons = {{
    {files::kMainIconLarge, files::kMainIconLitLarge},
    {files::kPerformanceIconLarge, files::kPerformanceIconLitLarge},
    {files::kAdvancedIconLarge, files::kAdvancedIconLitLarge},
    {files::kToolsIconLarge, files::kToolsIconLitLarge},
    {files::kMonitorIconLarge, files::kMonitorIconLitLarge},
    {files::kSecurityIconLarge, files::kSecurityIconLitLarge},
    {files::kBootIconLarge, files::kBootIconLitLarge},
    {files::kExitIconLarge, files::kExitIconLitLarge},
}};

// The outer members are named, but `exit_actions` and `tagged` are filled by position. The first
// must follow the members of ExitActionIcons, from `save` to `restore_user_defaults`. In `tagged`
// the place is the icon's index, from 0 for the processor to 16 for the cloud, so a picture
// inserted in the middle would renumber those after it.
constexpr SubmenuIcons kSmallSubmenuIcons = {
    .plain = files::kSubmenuIconPlainSmall,
    .interactive = files::kSubmenuIconDefaultSmall,
    .exit_action = files::kSubmenuIconSpecialSmall,
    .exit_actions = {files::kExitSaveIconSmall, files::kExitDiscardIconSmall,
                     files::kExitSaveAndLeaveIconSmall, files::kExitDiscardAndLeaveIconSmall,
                     files::kExitDefaultsIconSmall, files::kExitSaveUserIconSmall,
                     files::kExitRestoreUserIconSmall},
    .tagged = {files::kItemIconProcessorSmall, files::kItemIconMemorySmall,
               files::kItemIconDriveSmall, files::kItemIconUsbSmall, files::kItemIconNetworkSmall,
               files::kItemIconFanSmall, files::kItemIconFlashSmall, files::kItemIconDownloadSmall,
               files::kItemIconMailSmall, files::kItemIconDiscSmall, files::kItemIconBoardSmall,
               files::kItemIconProfileSmall, files::kItemIconKeySmall, files::kItemIconMoonSmall,
               files::kItemIconDisplaySmall, files::kItemIconClockSmall,
               files::kItemIconCloudSmall},
};
// The tagged icons stand in the same order as in the small table, for example the fan at index 5
// in both. Reordering one table alone would make an index show different pictures in the two
// layouts.
constexpr SubmenuIcons kLargeSubmenuIcons = {
    .plain = files::kSubmenuIconPlainLarge,
    .interactive = files::kSubmenuIconDefaultLarge,
    .exit_action = files::kSubmenuIconSpecialLarge,
    .exit_actions = {files::kExitSaveIconLarge, files::kExitDiscardIconLarge,
                     files::kExitSaveAndLeaveIconLarge, files::kExitDiscardAndLeaveIconLarge,
                     files::kExitDefaultsIconLarge, files::kExitSaveUserIconLarge,
                     files::kExitRestoreUserIconLarge},
    .tagged = {files::kItemIconProcessorLarge, files::kItemIconMemoryLarge,
               files::kItemIconDriveLarge, files::kItemIconUsbLarge, files::kItemIconNetworkLarge,
               files::kItemIconFanLarge, files::kItemIconFlashLarge, files::kItemIconDownloadLarge,
               files::kItemIconMailLarge, files::kItemIconDiscLarge, files::kItemIconBoardLarge,
               files::kItemIconProfileLarge, files::kItemIconKeyLarge, files::kItemIconMoonLarge,
               files::kItemIconDisplayLarge, files::kItemIconClockLarge,
               files::kItemIconCloudLarge},
};

// The two layouts side by side.
// NOLINTNEXTLINE(readability-function-size): one table, without any logic to split off.
constexpr LayoutMetrics MakeLayout(bool large) {
  // Initialisers must keep the order in which LayoutMetrics declares its fields. An entry that
  // does not test `large` is shared by both layouts. The large values are no fixed multiple of the
  // small ones (`row_height` is 39 to 28, `tab_step` 228 to 122), so each is chosen by itself.
  // Some depend on others: the help text ends at 394 + 410 = 804, above the QR picture at 854, and
  // in the small layout at 256 + 295 = 551, above 616. Eight tab steps take 8 * 228 = 1824 of the
  // tab bar's 1831 pixels, and 976 of 981.
  return {
      .font = large ? FontSize{26, 26} : FontSize{16, 16},
      .frames = large ? kLargeFrames : kSmallFrames,
      .language_fonts = large ? kLargeTabFonts : kSmallTabFonts,

      .background_image = large ? files::kBackgroundLarge : files::kBackgroundSmall,
      .help_decoration_image = large ? files::kHelpDecorationLarge : files::kHelpDecorationSmall,
      .footer_image = large ? files::kFooterLarge : files::kFooterSmall,
      .help_decoration_position = large ? Point{1332, 293} : Point{698, 191},
      .help_title_rect = large ? Rect{1386, 329, 509, 43} : Rect{722, 217, 304, 28},
      .help_text_top = large ? 394 : 256,
      .help_text_height = large ? 410 : 295,
      .help_text_inset = large ? 16 : 8,
      .qr_image = large ? files::kQrCodeLarge : files::kQrCode,
      .qr_image_position = large ? Point{1795, 854} : Point{917, 616},
      .qr_text_rect = large ? Rect{1345, 854, 440, 170} : Rect{711, 616, 200, 95},
      .footer_key = large ? Rect{48, 1032, 84, 30} : Rect{24, 739, 56, 20},
      .footer_key_step = large ? 117 : 78,
      .tab_images = large ? ButtonImages{files::kTabLarge, files::kTabHotLarge}
                          : ButtonImages{files::kTabSmall, files::kTabHotSmall},
      .tab_pressed_image = large ? files::kTabPressedLarge : files::kTabPressedSmall,
      .tab_icons = large ? kLargeTabIcons : kSmallTabIcons,
      .tab_step = large ? 228 : 122,
      .tab_text_gap = large ? 4 : 0,
      .tab_label_top = large ? 4 : 6,
      .tab_text_top = large ? 100 : 81,
      .back_button_images = large
                                ? ButtonImages{files::kBackButtonLarge, files::kBackButtonHotLarge}
                                : ButtonImages{files::kBackButtonSmall, files::kBackButtonHotSmall},
      .back_button_position = large ? Point{40, 170} : Point{16, 120},
      .path_bar_gap = large ? 24 : 16,
      .path_bar_width = large ? 1350 : 820,
      .path_max_chars = 80,
      .tooltip_left = large ? 1357 : 732,
      .tooltip_bottom = large ? 996 : 718,
      .tooltip_text_width = large ? 515 : 250,

      .frame_content_top = 8,
      .frame_content_bottom = 8,
      .scroll_bar_width = 25,
      .scroll_bar_offset_x = large ? 5 : 6,
      .scroll_bar_inset_y = large ? 42 : 32,
      .row_height = large ? 39 : 28,
      .item_top_margin = large ? 12 : 8,
      .item_bottom_margin = large ? 6 : 4,
      .item_left_indent = large ? 32 : 16,
      .item_right_reserve = large ? 40 : 32,
      .submenu_item_width = large ? 856 : 450,
      .value_button_gap = large ? 40 : 16,
      .value_column_width = large ? 348 : 176,
      .value_text_inset = large ? 32 : 12,
      .button_icon_inset_y = 8,
      .text_value_x = large ? 760 : 416,
      .text_value_gap = large ? 8 : 4,
      .text_right_margin = large ? 40 : 32,
      .position_divisor = large ? 7 : 8,
      .separator_colors = {0x309F9F9F, 0x8FFFDB2B, 0x5C000000, 0x77000000},
      .row_icon = large ? files::kRowIconLarge : files::kRowIconSmall,
      .option_button_images =
          large ? ButtonImages{files::kOptionButtonLarge, files::kOptionButtonHotLarge}
                : ButtonImages{files::kOptionButtonSmall, files::kOptionButtonHotSmall},
      .submenu_icons = large ? kLargeSubmenuIcons : kSmallSubmenuIcons,

      .popup_shadow_left = 10,
      .popup_shadow_top = 10,
      .popup_shadow_right = 15,
      .popup_shadow_bottom = 15,
      .popup_panel_left = large ? 16 : 8,
      .popup_panel_top = large ? 16 : 8,
      .popup_panel_right = large ? 16 : 8,
      .popup_panel_bottom = large ? 16 : 8,
      .popup_title_bar_height = large ? 40 : 30,
      .popup_title_font = large ? FontSize{26, 26} : FontSize{16, 16},
      .popup_close_right_inset = large ? 12 : 8,
      .popup_close_button_size = large ? 40 : 24,
      .close_button_images =
          large ? ButtonImages{files::kCloseButtonLarge, files::kCloseButtonHotLarge}
                : ButtonImages{files::kCloseButtonSmall, files::kCloseButtonHotSmall},
      .message_box = {.min_width = large ? 560 : 320,
                      .body_left = large ? 52 : 32,
                      .body_top = large ? 84 : 56,
                      .button_gap = large ? 28 : 18,
                      .progress_bar_height = large ? 36 : 24},
      .message_button_width = large ? 180 : 90,
      .message_button_row_height = large ? 50 : 36,
      .dialog_button_images =
          large ? ButtonImages{files::kDialogButtonLarge, files::kDialogButtonHotLarge}
                : ButtonImages{files::kDialogButtonSmall, files::kDialogButtonHotSmall},
      .list_pad_left = large ? 32 : 16,
      .list_pad_top = large ? 38 : 24,
      .list_pad_bottom = large ? 24 : 16,
      .boot_menu_button_height = large ? 40 : 27,

      .edit_field_image = large ? files::kEditFieldLarge : files::kEditFieldSmall,
      .edit_field_height = large ? 39 : 28,
      .edit_box_text_x = large ? 16 : 8,
      .edit_text_inset = large ? 16 : 8,
      .edit_highlight_margin = 2,
      .edit_text_rise = 0,  // The field's picture has no margin above it.
      .edit_box_pad_top = large ? 44 : 24,
      .edit_box_pad_bottom = large ? 44 : 31,
      .edit_box_pad_x = large ? 96 : 64,
      .edit_box_gap = large ? 12 : 8,
      .edit_box_margin = large ? 24 : 16,
      .edit_box_field_inset = large ? 32 : 16,

      .date_time_button_images =
          large ? ButtonImages{files::kDateTimeButtonLarge, files::kDateTimeButtonHotLarge}
                : ButtonImages{files::kDateTimeButtonSmall, files::kDateTimeButtonHotSmall},
      .picker = {.margin = large ? Point{64, 96} : Point{32, 70},
                 .bottom_margin = large ? 16 : 8,
                 .calendar_pad = large ? 30 : 16,
                 .calendar_row_gap = large ? 6 : 4,
                 .month_arrow_size = large ? 27 : 17,
                 .clock_face_image = large ? files::kClockFaceLarge : files::kClockFaceSmall,
                 .clock_face_size = large ? 200 : 120,
                 .hour_hand_length = large ? 45 : 28,
                 .minute_hand_length = large ? 64 : 43,
                 .second_hand_length = large ? 55 : 35,
                 .clock_text_gap = large ? 16 : 8,
                 .clock_extra_width = large ? 32 : 16,
                 .spin_button_width = large ? 47 : 25},
      .language_button_images =
          large ? ButtonImages{files::kLanguageButtonLarge, files::kLanguageButtonHotLarge}
                : ButtonImages{files::kLanguageButtonSmall, files::kLanguageButtonHotSmall},
      .language_list_extra_width = large ? 60 : 30,
      .language_list_text_x = large ? 24 : 12,
  };
}

// Being constexpr, both layouts are ready before any code runs, so their users have no order of
// initialisation to respect.
constexpr LayoutMetrics kLayoutMetricsSmall = MakeLayout(false);
constexpr LayoutMetrics kLayoutMetricsLarge = MakeLayout(true);

}  // namespace

// Compares for equality, not for a minimum: 2560 x 1440 gives false. The lowest large frames end
// at y = 1025 + 44 = 1069, within the shorter of the two heights.
bool IsLargeCanvas(Size canvas) { return canvas == Size{1920, 1080} || canvas == Size{1920, 1200}; }

// The reference is to a constant that lasts as long as the program, so callers may keep it until
// the canvas size changes.
const LayoutMetrics& PickLayout(Size canvas) {
  return IsLargeCanvas(canvas) ? kLayoutMetricsLarge : kLayoutMetricsSmall;
}

}  // namespace parlen
