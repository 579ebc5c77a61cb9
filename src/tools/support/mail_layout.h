// The places and sizes of the support-request form, one record for each of the two layouts.
#pragma once

#include "graphics/geometry.h"
#include "uefi/types.h"

namespace parlen {

struct MailFormLayout {
  EFI_GUID issue_button;  // The arrow at the issue button's right end, normal and focused.
  EFI_GUID issue_button_focused;
  EFI_GUID attach;  // Normal and highlighted.
  EFI_GUID attach_highlighted;
  EFI_GUID remove;
  EFI_GUID remove_highlighted;
  EFI_GUID list_marker;
  int panel_top;
  Size panel_inner;
  int border;
  int margin;
  int field_top;
  Size field_box;
  int column_gap;
  int row_gap;
  int field_inset;  // Both insets of a field's text together.
  int attachment_top;
  Size attachment_box;
  int issue_text_indent;
  int issue_top;
  int issue_height;
  int description_top;
  int description_height;
  int description_inset;  // Both insets together.
  int scroll_gap;
  int submit_offset;  // From the dialog's left edge.
  int button_gap;
  int short_length;  // Of the contact fields, and of the subject, with their terminators.
  int subject_length;
  int hint_inset;
  int caret_height;
  int list_inset;  // Both insets together.
  int list_inset2;
  int item_indent;
  FontSize text_font;
  FontSize hint_font;
};

// The large record for 1920 x 1080 and 1920 x 1200, the small one for every other canvas.
const MailFormLayout& PickMailLayout(Size canvas);

}  // namespace parlen
