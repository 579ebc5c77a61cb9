#include "tools/support/mail_layout.h"

#include "resources/file_guids.h"

namespace parlen {
namespace {

constexpr MailFormLayout kSmall{
    .issue_button = files::kMailIssueArrowSmall,
    .issue_button_focused = files::kMailIssueArrowHotSmall,
    .attach = files::kMailAttachSmall,
    .attach_highlighted = files::kMailAttachHotSmall,
    .remove = files::kMailDeleteSmall,
    .remove_highlighted = files::kMailDeleteHotSmall,
    .list_marker = files::kMailListMarkerSmall,
    .panel_top = 115,
    .panel_inner = {950, 560},
    .border = 2,
    .margin = 40,
    .field_top = 20,
    .field_box = {352, 28},
    .column_gap = 20,
    .row_gap = 8,
    .field_inset = 2 + 4,
    .attachment_top = 170,
    .attachment_box = {810, 40},
    .issue_text_indent = 10,
    .issue_top = 220,
    .issue_height = 43,
    .description_top = 280,
    .description_height = 260,
    .description_inset = 2 + 4,
    .scroll_gap = 3,
    .submit_offset = 800,
    .button_gap = 30,
    .short_length = 50,
    .subject_length = 150,
    .hint_inset = 10,
    .caret_height = 18,
    .list_inset = 2 + 4,
    .list_inset2 = 4,
    .item_indent = 32,
    .text_font = {16, 16},
    .hint_font = {16, 16},
};

constexpr MailFormLayout kLarge{
    .issue_button = files::kMailIssueArrowLarge,
    .issue_button_focused = files::kMailIssueArrowHotLarge,
    .attach = files::kMailAttachLarge,
    .attach_highlighted = files::kMailAttachHotLarge,
    .remove = files::kMailDeleteLarge,
    .remove_highlighted = files::kMailDeleteHotLarge,
    .list_marker = files::kMailListMarkerLarge,
    .panel_top = 160,
    .panel_inner = {1700, 780},
    .border = 2,
    .margin = 60,
    .field_top = 28,
    .field_box = {630, 40},
    .column_gap = 36,
    .row_gap = 12,
    .field_inset = 2 + 6,
    .attachment_top = 234,
    .attachment_box = {1490, 56},
    .issue_text_indent = 18,
    .issue_top = 300,
    .issue_height = 61,
    .description_top = 375,
    .description_height = 375,
    .description_inset = 2 + 6,
    .scroll_gap = 6,
    .submit_offset = 1440,
    .button_gap = 55,
    .short_length = 50,
    .subject_length = 150,
    .hint_inset = 18,
    .caret_height = 32,
    .list_inset = 2 + 6,
    .list_inset2 = 6,
    .item_indent = 60,
    .text_font = {26, 26},
    .hint_font = {26, 26},
};

}  // namespace

const MailFormLayout& PickMailLayout(Size canvas) {
  return canvas.width == 1920 && (canvas.height == 1080 || canvas.height == 1200) ? kLarge : kSmall;
}

}  // namespace parlen
