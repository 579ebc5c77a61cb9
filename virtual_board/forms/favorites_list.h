// The favourites service: it tells the setup driver which settings the user may pin.
#pragma once

namespace parlen::virtual_board {

void InstallFavoritesList();

}  // namespace parlen::virtual_board
