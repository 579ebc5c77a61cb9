// The board's list of the questions that the user may pin to the favourites page.
#pragma once

#include "uefi/hii.h"

namespace parlen {

struct FavoritePair {
  EFI_STRING_ID Key;  // A question's prompt, or the title of a form or subtitle. 0 matches nothing.
  uint16_t Index;     // What is stored for it. Several keys may share one.
};
static_assert(sizeof(FavoritePair) == 4);

struct FavoritesProtocol {
  static constexpr EFI_GUID kGuid = Guid("AA3BC80D-6D2D-4607-A2C6-8516256CD1E4");

  const FavoritePair* Pairs;
  uint64_t PairCount;
};

}  // namespace parlen
