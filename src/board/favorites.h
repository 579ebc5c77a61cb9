// The questions that the user has pinned, and the page that shows only those.
#pragma once

#include "browser/control_state.h"
#include "browser/records.h"

namespace parlen {

// Loads the favourites now, or when the board's list arrives.
void InitFavorites();
void LoadFavorites();
// Writes nothing unless they were loaded and have changed. The user is told of a refusal.
void SaveFavorites();

ControlState FilterFavoritesPage(ControlState state, const ControlInfo& control);

enum class FavoriteState : uint8_t { kNotListed, kPinned, kUnpinned };
// These two are about the question that has the focus.
FavoriteState GetFavoriteState();
void ToggleFavorite();

bool OnFavoritesPage();
// Goes to the favourites page, or from there back to the page before.
void ToggleFavoritesPage();

}  // namespace parlen
