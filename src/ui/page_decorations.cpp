/*
 * Paints the tabs, path bar, back button and QR hint around a page, and turns clicks on the
 * buttons into a page jump or an escape. The buttons live in one UiState record, so
 * TabBarPointerEvent works on the same objects that DrawPageTabs drew. Both map slots to tabs
 * through FirstShownTab, and so need matching PageTabs. A tab's callback just notes its slot; the
 * jump follows once the shown tabs have seen the event.
 */
#include "ui/page_decorations.h"

#include <algorithm>
#include <array>

#include "browser/question.h"
#include "browser/setup_tables.h"
#include "graphics/image_files.h"
#include "graphics/pointer.h"
#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "graphics/text/formatted_text.h"
#include "platform/hii_strings.h"
#include "platform/languages.h"
#include "resources/file_guids.h"
#include "resources/string_ids.h"
#include "ui/application.h"
#include "ui/decorations.h"

namespace parlen {
namespace {

constexpr size_t kTabsShown = LayoutMetrics{}.tab_icons.size();
constexpr int kTabMargin = 2;
constexpr Size kPlainBackButton{36, 24};

struct TabBar {
  TabBar() {
    const LayoutMetrics& layout = Layout();
    const Rect frame = layout.frame_rect(FrameType::kTabBar);
    for (size_t slot = 0; slot < kTabsShown; ++slot) {
      tabs[slot].SetFaces(layout.tab_images, layout.tab_pressed_image,
                          {layout.tab_step, frame.height});
      tabs[slot].SetPosition({frame.x + static_cast<int>(slot) * layout.tab_step, frame.y});
      // The callback keeps `this`, so the record must stay where it was constructed.
      tabs[slot].SetCallback([this, slot](ActionRecord&) { pressed_slot = slot; });
    }
    back.SetFaces(layout.back_button_images, kPlainBackButton);
    back.SetPosition(layout.back_button_position);
    back.SetCallback([](ActionRecord& action) {
      // The pointer map reads it as escape.
      action.pointer.button_event = static_cast<uint32_t>(PointerEvent::kRightClick);
    });
  }

  std::array<Button, kTabsShown> tabs;
  Button back;
  std::optional<size_t> pressed_slot;
};

size_t FirstShownTab(const PageTabs& tabs) {
  // The window moves just far enough to hold the current tab in its last slot. With eight slots
  // and current 9 it starts at 9 + 1 - 8 = 2 and covers tabs 2 to 9.
  return tabs.current < kTabsShown ? 0 : tabs.current + 1 - kTabsShown;
}

size_t ShownTabCount(const PageTabs& tabs) { return std::min(tabs.pages.size(), kTabsShown); }

FontSize TabFont() {
  for (const LanguageFontRow& row : Layout().language_fonts) {
    if (row.language == CurrentLanguage()) return row.font;
  }
  return Screen().font;
}

std::u16string PageTitle(uint16_t page) {
  const PageRecord* record = GetPageRecord(page);
  return record ? StripColorEscapes(GetHiiString(record->handle, record->title)) : u"";
}

// A tab without icons shows its title alone.
void DrawTab(Button& face, const TabIcon* icons, std::u16string_view title, bool selected) {
  face.SetPressed(selected);
  face.Draw();

  const LayoutMetrics& layout = Layout();
  const bool lit = selected || face.highlighted();
  const Image no_icon;
  const Image& icon = icons ? CachedImage(lit ? icons->lit : icons->normal) : no_icon;
  const int gap = icon.empty() ? 0 : layout.tab_text_gap;
  const Rect area = face.rect();
  const FontSize font = TabFont();
  const int label_width = icon.width() + gap + GetTextWidth(title, font);
  // Centres icon and title together, but not left of the margin. In an area 120 wide a label of 80
  // starts at 40 / 2 - 1 = 19; one of 130 would give -6, so it starts at 2 and the title is
  // shortened.
  const int icon_x = area.x + std::max((area.width - label_width) / 2 - 1, kTabMargin);
  const int middle = area.y + area.height / 2 + layout.tab_label_top;
  if (!icon.empty()) AddOneShotLayer({icon_x, middle - icon.height() / 2}, icon.Clone());

  const int text_x = icon_x + icon.width() + gap;
  // Twice the distance from the top to the middle, which centres the text rectangle on the icon's
  // line: top 10 and middle 30 give a height of 40.
  const int text_height = 2 * (middle - layout.tab_text_top);
  AddTextLayerEllipsis(
      {text_x, layout.tab_text_top, area.right() - text_x - 1, text_height}, title,
      {.font = font, .color = lit ? kFocusedTextColor : kWhite, .flags = text_block::kEllipsis});
}

// The prompt of the link that was followed, or the page's title when it was reached another way.
std::u16string LinkText(uint16_t parent, uint16_t page) {
  Page* const object = SetupApplication()->page(parent);
  const ControlBase* link = object ? object->main_frame().current() : nullptr;
  if (!link || link->info().destination_page != page) return PageTitle(page);
  const std::u16string text =
      StripColorEscapes(GetHiiString(link->info().handle, link->info().prompt));
  // A health driver's link ends in its status, which a repair on this page makes stale.
  const auto special = FindConditionOpcode(link->info());
  const bool has_status = special && special->item->kind == SpecialKind::kHealthDriver;
  // Without a run of five spaces rfind gives npos, and substr then keeps the whole text.
  return has_status ? text.substr(0, text.rfind(u"     ")) : text;
}

// A path that is too long for the bar keeps its head and its last link.
std::u16string BuildBreadcrumbPath(std::span<const uint16_t> path) {
  // The path needs at least two levels, which on_sub_page() ensures. For pages A, B, C and D the
  // head holds A, B and C, and the last link is D.
  std::u16string head = PageTitle(path.front());
  for (size_t level = 1; level + 1 < path.size(); ++level) {
    head += u'\\' + LinkText(path[level - 1], path[level]);
  }
  const std::u16string last = u'\\' + LinkText(path[path.size() - 2], path.back());
  // The last link is measured first and the head gets the room that is left, which counts as zero
  // when the link alone overfills the bar.
  const int room = Layout().path_bar_width - GetTextWidth(last, Screen().font);
  return (CutWithEllipsis(head, Screen().font, std::max(room, 0)) + last)
      .substr(0, Layout().path_max_chars);
}

void DrawPathBar(const PageTabs& tabs, Button& back) {
  const Rect button = back.rect();
  const Size size{Layout().path_bar_width, Screen().line_height()};
  const Rect bar = Rect::At({button.right() + Layout().path_bar_gap, button.Centred(size).y}, size);
  EraseToBackground(bar);
  EraseToBackground(button);
  // Both areas are erased by now, so a top-level page shows neither the button nor a path.
  if (!tabs.on_sub_page()) return back.SetHighlighted(false);
  back.Draw();
  AddTextLayerEllipsis(bar, BuildBreadcrumbPath(tabs.path),
                       {.font = Screen().font, .flags = text_block::kEllipsis});
}

}  // namespace

void DrawPageTabs(const PageTabs& tabs) {
  TabBar& bar = UiState<TabBar>();
  for (size_t slot = 0; slot < kTabsShown; ++slot) {
    const size_t tab = FirstShownTab(tabs) + slot;
    if (slot >= ShownTabCount(tabs)) {
      EraseToBackground(bar.tabs[slot].rect());
      continue;
    }
    // A tab without an entry in rows gets kTabsShown, which fails the range test below and so
    // means no icon.
    const size_t row = tab < tabs.rows.size() ? tabs.rows[tab] : kTabsShown;
    DrawTab(bar.tabs[slot], row < kTabsShown ? &Layout().tab_icons[row] : nullptr,
            PageTitle(tabs.pages[tab]),
            tab == tabs.current && CurrentFocusArea() == FocusArea::kPage);
  }
  DrawPathBar(tabs, bar.back);
}

EFI_STATUS TabBarPointerEvent(const PageTabs& tabs, ActionRecord& action) {
  TabBar& bar = UiState<TabBar>();
  if (CurrentFocusArea() != FocusArea::kPage) SetupApplication()->RequestDraw();
  SetFocusArea(FocusArea::kPage);

  bool consumed = false;
  for (size_t slot = 0; slot < ShownTabCount(tabs); ++slot) {
    consumed |= !Failed(bar.tabs[slot].HandleAction(action));
  }
  // Emptying the slot lets one click cause one jump. A click on the current tab does not jump.
  if (const auto slot = std::exchange(bar.pressed_slot, std::nullopt)) {
    const size_t tab = FirstShownTab(tabs) + *slot;
    if (tab != tabs.current) SetupApplication()->JumpToPage(tabs.pages[tab]);
  }
  if (tabs.on_sub_page()) consumed |= !Failed(bar.back.HandleAction(action));
  // A click on the back button was consumed but now reads as an escape, so it is reported as
  // unsupported for the page to act on.
  return consumed && action.Code() != UiAction::kEscape ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

void ShowQrCodeHint() {
  AddOneShotLayer(Layout().qr_image_position, CachedImage(Layout().qr_image).Clone());
  AddTextLayer(Layout().qr_text_rect, GetOwnString(strings::kQrCodeHint),
               {.font = Screen().font, .flags = text_block::kWrap | text_block::kTop});
}

}  // namespace parlen
