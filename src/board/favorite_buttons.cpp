#include "board/favorite_buttons.h"

#include "board/favorites.h"
#include "browser/setup_tables.h"
#include "graphics/screen.h"
#include "platform/hii_strings.h"
#include "resources/file_guids.h"
#include "resources/string_ids.h"
#include "ui/application.h"
#include "ui/controls/button.h"
#include "ui/decorations.h"

namespace parlen {
namespace {

struct FavoriteButtonSet {
  ButtonImages tab;
  EFI_GUID pressed_tab;
  EFI_GUID star;
  EFI_GUID lit_star;
  Point star_position;
  Size plain_tab;  // Without the pictures.
  FontSize font;
};

constexpr FavoriteButtonSet kSmallSet = {
    .tab = {files::kPinboardSmall, files::kPinboardHotSmall},
    .pressed_tab = files::kPinboardPressedSmall,
    .star = files::kStarSmall,
    .lit_star = files::kStarHotSmall,
    .star_position = {826, 116},  // Clear of the tab bar, which ends at 110.
    .plain_tab = {110, 30},
    .font = {14, 14},
};

constexpr FavoriteButtonSet kLargeSet = {
    .tab = {files::kPinboardLarge, files::kPinboardHotLarge},
    .pressed_tab = files::kPinboardPressedLarge,
    .star = files::kStarLarge,
    .lit_star = files::kStarHotLarge,
    .star_position = {1558, 142},
    .plain_tab = {219, 40},
    .font = {22, 22},
};

struct FavoriteButtonsRecord {
  FavoriteButtonsRecord() {
    const FavoriteButtonSet& set = IsLargeCanvas(Screen().canvas) ? kLargeSet : kSmallSet;
    // The star is lit by the question's state, never by the pointer.
    star.SetFaces({set.star, set.star}, set.lit_star, {});
    star.SetPosition(set.star_position);
    star.SetCallback([](ActionRecord&) { ToggleFavorite(); });

    tab.SetFaces(set.tab, set.pressed_tab, set.plain_tab);
    tab.SetPosition({star.rect().right(), star.rect().y});
    tab.SetFont(set.font);
    tab.SetCallback([](ActionRecord&) { ToggleFavoritesPage(); });
  }

  Button star;
  Button tab;
};

void DrawStar(Button& star) {
  EraseToBackground(star.rect());
  const FavoriteState state = GetFavoriteState();
  if (state == FavoriteState::kNotListed) return;
  star.SetPressed(state == FavoriteState::kPinned);
  star.Draw();
}

void DrawTab(Button& tab) {
  EraseToBackground(tab.rect());
  const bool open = OnFavoritesPage();
  tab.SetPressed(open);
  tab.SetPalette({.normal_text = kBlack, .highlighted_text = open ? kBlack : kWhite});
  tab.SetText(GetOwnString(strings::kPinboard));
  tab.Draw();
}

}  // namespace

void DrawFavoriteButtons() {
  auto& buttons = UiState<FavoriteButtonsRecord>();
  DrawStar(buttons.star);
  DrawTab(buttons.tab);
}

bool HandleFavoriteButtons(ActionRecord& action) {
  auto& buttons = UiState<FavoriteButtonsRecord>();
  if (!Failed(buttons.star.HandleAction(action))) return true;
  // A modal page cannot be left by this tab any more than by the others.
  if (IsModalPage(SetupApplication()->current_page_number())) return false;
  return !Failed(buttons.tab.HandleAction(action));
}

}  // namespace parlen
