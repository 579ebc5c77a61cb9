#include "board/favorites.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "browser/question.h"
#include "browser/setup_actions.h"
#include "platform/events.h"
#include "platform/hii_strings.h"
#include "platform/setup_variable.h"
#include "platform/variables.h"
#include "resources/string_ids.h"
#include "uefi/services.h"
#include "uefi/vendor/favorites.h"
#include "ui/application.h"
#include "ui/controls/tooltip.h"

namespace parlen {
namespace {

constexpr std::u16string_view kFavoritesVariableName = u"SetupFavorite";
constexpr uint16_t kFavoritesPageIndex = 4;
constexpr uint16_t kFallbackPageIndex = 3;

struct Favorites {
  std::span<const FavoritePair> pairs;
  std::vector<bool> pinned;  // By favourite index; empty until a list is loaded.
  uint16_t page_before = kMainPage;
  Event arrival;
};

std::optional<uint16_t> FindFavoriteIndex(const ControlInfo& control) {
  if (!control.opcode) return std::nullopt;
  const Favorites& favorites = State<Favorites>();
  const EFI_STRING_ID prompt = GetPromptStringId(control.opcode);
  const EFI_STRING_ID title = GetTitleStringId(control.opcode);
  for (const FavoritePair& pair : favorites.pairs) {
    // The pairs are another driver's, and may have changed since they were loaded.
    if (pair.Key == 0 || pair.Index >= favorites.pinned.size()) continue;
    if (pair.Key == prompt || pair.Key == title) return pair.Index;
  }
  return std::nullopt;
}

std::optional<uint16_t> FocusedFavoriteIndex() {
  Page* const page = CurrentSetupPage();
  if (!page || CurrentFocusArea() != FocusArea::kPage) return std::nullopt;
  const ControlBase* control = page->main_frame().current();
  return control ? FindFavoriteIndex(control->info()) : std::nullopt;
}

void ShowFavoriteStatus(bool added) {
  ShowTooltip(GetOwnString(added ? strings::kAddToFavorite : strings::kRemoveFromFavorite));
}

void RegisterFavoritesNotify() {
  if (auto watch = WatchProtocol(FavoritesProtocol::kGuid, LoadFavorites)) {
    State<Favorites>().arrival = std::move(watch->event);
  }
}

}  // namespace

void InitFavorites() {
  if (LocateProtocol<FavoritesProtocol>()) {
    LoadFavorites();
  } else {
    RegisterFavoritesNotify();
  }
}

void LoadFavorites() {
  const auto* list = LocateProtocol<FavoritesProtocol>();
  if (!list) return;
  Favorites& favorites = State<Favorites>();
  favorites.pairs = {list->Pairs, list->Pairs ? list->PairCount : 0};
  size_t largest = 0;
  for (const FavoritePair& pair : favorites.pairs) largest = std::max<size_t>(largest, pair.Index);
  favorites.pinned.assign(largest + 1, false);

  const auto stored = ReadVariable(kFavoritesVariableName, kBoardVariableGuid);
  if (!stored) return;
  ByteReader in(stored->data);
  while (const auto index = in.Read<uint16_t>()) {
    if (*index <= largest) favorites.pinned[*index] = true;
  }
}

void SaveFavorites() {
  const std::vector<bool>& pinned = State<Favorites>().pinned;
  if (pinned.empty()) return;
  Bytes indices;
  for (size_t index = 0; index < pinned.size(); ++index) {
    if (pinned[index]) Append(indices, BytesOf(static_cast<uint16_t>(index)));
  }
  const auto stored = ReadVariable(kFavoritesVariableName, kBoardVariableGuid);
  if (stored ? stored->data == indices : indices.empty()) return;
  // Writing no bytes deletes the variable.
  if (Failed(WriteVariable(kFavoritesVariableName, kBoardVariableGuid, kStoredRuntimeVariable,
                           indices))) {
    ReportSaveFailure();
  }
}

// By the page that the control stands on, not the page shown now: the support request reports the
// favourites page as it would show it.
ControlState FilterFavoritesPage(ControlState state, const ControlInfo& control) {
  if (control.page != kFavoritesPageIndex || control.handle == OwnPackage() ||
      control.handle == OwnHiiHandle()) {
    return state;
  }
  const auto index = FindFavoriteIndex(control);
  return index && !State<Favorites>().pinned[*index] ? ControlState::kHidden : state;
}

FavoriteState GetFavoriteState() {
  const auto index = FocusedFavoriteIndex();
  if (!index) return FavoriteState::kNotListed;
  return State<Favorites>().pinned[*index] ? FavoriteState::kPinned : FavoriteState::kUnpinned;
}

void ToggleFavorite() {
  const auto index = FocusedFavoriteIndex();
  // On the favourites page the row would vanish from under its open list or editor.
  if (!index || IsPageEditActive()) return;
  std::vector<bool>& pinned = State<Favorites>().pinned;
  pinned[*index].flip();
  ShowFavoriteStatus(pinned[*index]);
}

bool OnFavoritesPage() { return View().CurrentPage() == kFavoritesPageIndex; }

void ToggleFavoritesPage() {
  Application& application = *SetupApplication();
  uint16_t& page_before = State<Favorites>().page_before;
  if (!OnFavoritesPage()) {
    page_before = application.current_page_number();
    return application.JumpToPage(kFavoritesPageIndex);
  }
  const uint16_t page = std::exchange(page_before, kMainPage);
  application.JumpToPage(page != kMainPage && application.page(page) ? page : kFallbackPageIndex);
}

}  // namespace parlen
