#include "virtual_board/forms/favorites_list.h"

#include <array>

#include "uefi/services.h"
#include "uefi/vendor/favorites.h"
#include "virtual_board/forms/setup_forms.h"

namespace parlen::virtual_board {
namespace {

constexpr auto kPairs = [] {
  std::array<FavoritePair, std::size(kFavoritePrompts)> pairs{};
  for (size_t index = 0; index < pairs.size(); ++index) {
    pairs[index] = {kFavoritePrompts[index], static_cast<uint16_t>(index)};
  }
  return pairs;
}();

constexpr FavoritesProtocol kFavoritesList{kPairs.data(), kPairs.size()};

}  // namespace

void InstallFavoritesList() {
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kFavoritesList);
}

}  // namespace parlen::virtual_board
